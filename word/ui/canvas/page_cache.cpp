#include "word/ui/canvas/page_cache.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "word/layout/debug_text.h"
#include "word/ui/canvas/detail/picture_hash.h"

namespace tavix::word::ui {

namespace {

using Hasher = PictureHasher;

// The page's items by their text dumps, each paragraph layout by its own
// hash (kept while it lives: typing lays out one paragraph
// anew, the others are shared with the last layout), and the document
// objects that shapes, graphics, objects and pictures draw by the fields
// they are drawn from.
class PageDump {
 public:
  PageDump(Hasher& h, const Document& doc, std::uint64_t change, ParaDumpHashes& paras)
      : h_(h), doc_(doc), change_(change), paras_(paras) {}

  void items(const std::vector<layout::LayoutBlock>& items) {
    h_.add(std::uint64_t(items.size()));
    for (const auto& item : items) this->item(item);
  }

 private:
  void item(const layout::LayoutBlock& item) {
    text_.clear();
    if (const auto* lines = item.as<layout::LinesItem>()) {
      layout::LinesItem place = *lines;
      place.para = nullptr;
      layout::debug_text(layout::LayoutBlock(std::move(place)), text_);
      h_.add(std::string_view(text_));
      h_.add(lines->para ? paras_.of(lines->para) : 0);
      return;
    }
    if (const auto* clip = item.as<layout::ClipItem>()) {
      layout::debug_text(layout::LayoutBlock(layout::ClipItem{clip->rect, clip->spin, {}}), text_);
      h_.add(std::string_view(text_));
      items(clip->items);
      return;
    }
    layout::debug_text(item, text_);
    drawn_object(item);
    h_.add(std::string_view(text_));
  }

  // What the document holds for the object an item draws.
  void drawn_object(const layout::LayoutBlock& item) {
    const auto anchored = [&](StoryRef story, const layout::BlockPath& path, std::uint64_t off) -> const InlineObject* {
      const Paragraph* p = doc_.paragraph_at_path(story, path);
      return p ? p->object_at(std::size_t(off)) : nullptr;
    };
    if (const auto* s = item.as<layout::ShapeItem>()) {
      const InlineObject* o = anchored(s->story, s->path, s->off);
      if (const auto* shape = o ? o->as<InlineObject::Shape>() : nullptr) layout::debug_text(*shape, text_);
    } else if (const auto* g = item.as<layout::GraphicItem>()) {
      const InlineObject* o = anchored(g->story, g->path, g->off);
      if (const auto* graphic = o ? o->as<InlineObject::Graphic>() : nullptr) {
        if (graphic->graphic) layout::debug_text(*graphic->graphic, text_);
        text_ += word::debug_text(doc_.settings.minor_font);
      } else if (o != nullptr) {
        // A group draws its children from the document: any edit counts.
        text_ += "group " + std::to_string(change_);
      }
    } else if (const auto* ob = item.as<layout::ObjectItem>()) {
      // A text box's warp bends the text it holds.
      const InlineObject* o = anchored(ob->story, ob->path, ob->off);
      if (const auto* shape = o ? o->as<InlineObject::Shape>() : nullptr; shape && shape->extra)
        layout::debug_text(*shape->extra, text_);
    } else if (const auto* image = item.as<layout::ImageItem>()) {
      // A media name holds one picture while the document keeps it.
      const auto it = doc_.media.find(image->media);
      const void* bytes = it != doc_.media.end() ? static_cast<const void*>(it->second.get()) : nullptr;
      text_ += std::to_string(reinterpret_cast<std::uintptr_t>(bytes));
    }
  }

  Hasher& h_;
  const Document& doc_;
  std::uint64_t change_;
  ParaDumpHashes& paras_;
  std::string text_;
};

}  // namespace

std::uint64_t ParaDumpHashes::of(const layout::SharedParaLayout& para) {
  auto it = memo_.find(para.get());
  if (it != memo_.end() && it->second.first.lock() == para) return it->second.second;
  const std::uint64_t hash = paragraph_layout_hash(*para, text_);
  memo_[para.get()] = {para, hash};
  return hash;
}

// The records a paragraph holds one of per character (glyphs, clusters,
// the lines' cluster positions) go in by their fields' bits, the rest by
// its text dump: writing each of those numbers out as text cost most of a
// keystroke's frame in a paragraph of a few lines.
std::uint64_t paragraph_layout_hash(const layout::ParaLayout& para, std::string& text) {
  // A new field in these records must join the hash below.
  static_assert(sizeof(layout::Glyph) == 12 && sizeof(layout::VisCl) == 12 && sizeof(layout::Cluster) == 48);
  Hasher h;
  h.add(std::uint64_t(para.glyphs.size()));
  for (const layout::Glyph& g : para.glyphs) h.add_all(std::uint64_t(g.gid), g.dx, g.dy);
  h.add(std::uint64_t(para.clusters.size()));
  for (const layout::Cluster& c : para.clusters)
    h.add_all(c.start, c.end, c.adv, std::uint64_t(c.style), std::uint64_t(c.g0) << 32 | c.g1, c.obj_h, c.obj_d,
              std::uint64_t(c.object), std::uint64_t(c.kind) << 16 | std::uint64_t(c.break_after) << 8 | c.dot);
  layout::ParaLayout rest = para;
  rest.glyphs.clear();
  rest.clusters.clear();
  h.add(std::uint64_t(para.lines.size()));
  for (layout::Line& line : rest.lines) {
    h.add(std::uint64_t(line.xs.size()));
    for (const float x : line.xs) h.add(x);
    h.add(std::uint64_t(line.vis.size()));
    for (const layout::VisCl& v : line.vis) h.add_all(v.x, v.w, std::uint64_t(v.level));
    line.xs.clear();
    line.vis.clear();
  }
  text.clear();
  layout::debug_text(rest, text);
  h.add(std::string_view(text));
  return h.finish();
}

void ParaDumpHashes::forget_gone() {
  std::erase_if(memo_, [](const auto& entry) { return entry.second.first.expired(); });
}

std::uint64_t page_fingerprint(const layout::LayoutPage& page, const Document& document, std::uint64_t document_change,
                               ParaDumpHashes& paras) {
  Hasher h;
  h.add(page.width);
  h.add(page.height);
  PageDump dump(h, document, document_change, paras);
  dump.items(page.items);
  dump.items(page.header_items);
  dump.items(page.footer_items);
  return h.finish();
}

std::uint64_t picture_key(std::uint64_t view_fingerprint, float scale, std::uint64_t fingerprint) {
  Hasher h;
  h.add(view_fingerprint);
  h.add(scale);
  h.add(fingerprint);
  return h.finish();
}

namespace {

// A page's picture (or one strip of it) as the window's textures take it:
// the renderer's premultiplied pixels turned to straight alpha in place, off
// the main thread when the worker renders. A strip is the page's rows
// first_row .. first_row + rows at `scale`; the height asked of the renderer
// is a hair under the rows so that its rounding up gives exactly `rows`.
render::PagePixmap render_for_upload(const RenderSource& source, std::uint64_t page, float scale, bool strip,
                                     std::uint64_t first_row, std::uint32_t rows) {
  const auto& laid = source.layout->pages[page];
  render::PagePixmap pixmap =
      strip ? render::render_page_region(*source.document, laid, source.options, 0, float(double(first_row) / scale),
                                         laid.width, std::max(float(rows) - 0.01f, 0.01f) / scale, scale)
            : render::render_page_scaled(*source.document, laid, source.options, scale);
  render::unpremultiply(pixmap);
  return pixmap;
}

}  // namespace

struct PageTextureCache::Job {
  Slot slot;
  std::uint64_t key = 0, epoch = 0;
  std::optional<std::uint64_t> look;
  bool rows_likely = false;  // a picture of the same look is there to paint into
  float scale = 1;
  Region region;
  RenderSource source;
};

// A finished render: the whole picture, or with `rows_of` set only its
// rows from `first_row` on, to be written into the picture of that key.
struct PageTextureCache::Rendered {
  Slot slot;
  std::uint64_t key = 0, epoch = 0;
  render::PagePixmap pixmap;
  std::optional<std::uint64_t> rows_of;
  std::uint32_t first_row = 0;
};

namespace {

// Whether every picture a list draws, and the page's own picture, has
// the same bytes in both documents.
bool same_pictures(const layout::DisplayList& items, const Document& was, const Document& now) {
  const auto same_media = [&](const std::string& name) {
    const auto a = was.media.find(name), b = now.media.find(name);
    return (a == was.media.end()) == (b == now.media.end()) && (a == was.media.end() || a->second == b->second);
  };
  if (now.settings.page_picture && !same_media(now.settings.page_picture->media)) return false;
  const auto walk = [&](const layout::DisplayList& list, const auto& self) -> bool {
    for (const layout::DisplayItem& item : list) {
      if (const auto* image = item.as<layout::display::Image>(); image && !same_media(image->media)) return false;
      if (const layout::DisplayList* inner = layout::group_items(item); inner && !self(*inner, self)) return false;
    }
    return true;
  };
  return walk(items, walk);
}

}  // namespace

PageTextureCache::Rendered PageTextureCache::render(const Job& job) {
  Rendered out{job.slot, job.key, job.epoch, {}, std::nullopt, 0};
  const RenderSource& source = job.source;
  const std::uint64_t page = std::get<1>(job.slot);
  if (!source.layout || page >= source.layout->pages.size()) return out;
  if (std::get<2>(job.slot) != kWholePage || !job.look) {
    out.pixmap = render_for_upload(source, page, job.scale, std::get<2>(job.slot) != kWholePage, job.region.first_row,
                                   job.region.rows);
    return out;
  }
  const layout::LayoutPage& laid = source.layout->pages[page];
  const Document& doc = *source.document;
  const render::PageRaster raster = render::page_raster(laid, job.scale);
  const render::RenderSize size = render::fit_render_size(raster.width, raster.height, raster.transform);
  auto items = std::make_shared<const layout::DisplayList>(layout::build_page_display_list(doc, laid, source.options));
  std::optional<Base> base;
  {
    std::lock_guard lock(bases_mutex_);
    if (const auto it = bases_.find(job.slot); it != bases_.end()) base = it->second;
  }
  // Only the rows that changed are painted when the picture held was made
  // for the same look and size from a list that differs in a band.
  std::optional<render::RowSpan> rows;
  if (base && base->epoch == job.epoch && base->look == *job.look && base->width == size.width &&
      base->height == size.height && base->page_width == laid.width && base->page_height == laid.height &&
      base->markup_width == laid.markup_width && same_pictures(*items, *base->document, doc))
    rows = render::changed_rows(*base->items, *items, size.transform, size.height);
  // A band of most of the page costs as much as the page.
  if (rows && std::uint64_t(rows->end - rows->first) * 4 <= std::uint64_t(size.height) * 3) {
    out.rows_of = base->key;
    out.first_row = rows->first;
    out.pixmap = render::render_display_list_rows(doc, &laid, *items, source.options, raster.width, raster.height,
                                                  raster.transform, rows->first, rows->end - rows->first);
  } else {
    out.pixmap = render::render_display_list(
        doc, &laid, *items, source.options, raster.width, raster.height, raster.transform, laid.width, laid.height,
        render::worth_bands(doc, *items, laid.width, laid.height) ? render::render_threads() : 1);
  }
  render::unpremultiply(out.pixmap);
  std::lock_guard lock(bases_mutex_);
  bases_[job.slot] = Base{job.key,  *job.look, job.epoch,  std::move(items),      source.document,
                          size.width, size.height, laid.width, laid.height, laid.markup_width};
  return out;
}

struct PageTextureCache::Worker {
  std::mutex mutex;
  std::condition_variable wanted, idle;
  std::deque<Job> jobs;
  std::vector<Rendered> done;
  bool busy = false;
  Job running_job;  // what the render under way is for (no source kept)
  bool stop = false;
  std::thread thread;

  Worker(PageTextureCache& cache, std::function<void()> wake) {
    thread = std::thread([this, &cache, wake = std::move(wake)] {
      for (;;) {
        Job job;
        {
          std::unique_lock lock(mutex);
          wanted.wait(lock, [&] { return stop || !jobs.empty(); });
          if (stop) return;
          job = std::move(jobs.front());
          jobs.pop_front();
          busy = true;
          running_job = Job{job.slot, job.key, job.epoch, job.look, job.rows_likely, job.scale, job.region, {}};
        }
        Rendered out = cache.render(job);
        {
          std::lock_guard lock(mutex);
          done.push_back(std::move(out));
          busy = false;
        }
        idle.notify_all();
        if (wake) wake();
      }
    });
  }
  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wanted.notify_all();
    thread.join();
  }
};

PageTextureCache::PageTextureCache(Textures* textures, std::function<void()> wake, std::uint64_t budget,
                                   bool background)
    : textures_(textures), wake_(std::move(wake)), budget_(budget) {
  if (background) worker_ = std::make_unique<Worker>(*this, wake_);
}

PageTextureCache::~PageTextureCache() {
  worker_.reset();
  if (textures_)
    for (auto& [id, picture] : pictures_)
      if (picture.texture) textures_->free_texture(picture.texture);
}

void PageTextureCache::upload(const Slot& at, std::uint64_t key, const render::PagePixmap& pixmap) {
  ++renders_;
  ++owner_renders_[std::get<0>(at)];
  auto& slot = pictures_[at];
  ImTextureID texture = nullptr;
  if (textures_)
    if (auto made = textures_->upload_rgba(int(pixmap.width), int(pixmap.height), pixmap.data)) texture = *made;
  if (slot.texture && textures_) textures_->free_texture(slot.texture);
  bytes_ -= slot.bytes;
  slot = CachedPicture{texture, pixmap.width, pixmap.height, key, std::uint64_t(pixmap.data.size())};
  bytes_ += slot.bytes;
}

void PageTextureCache::free_slot(std::map<Slot, CachedPicture>::iterator it) {
  if (it->second.texture && textures_) textures_->free_texture(it->second.texture);
  bytes_ -= it->second.bytes;
  forget_base(it->first);
  pictures_.erase(it);
}

void PageTextureCache::forget_base(const Slot& slot) {
  std::lock_guard lock(bases_mutex_);
  bases_.erase(slot);
}

bool PageTextureCache::take_in(Rendered& done) {
  if (!done.rows_of) {
    upload(done.slot, done.key, done.pixmap);
    return true;
  }
  // Rows go into the picture they were compared with, as it is held.
  const auto it = pictures_.find(done.slot);
  if (it == pictures_.end() || it->second.key != *done.rows_of || !it->second.texture || !textures_ ||
      it->second.width != done.pixmap.width) {
    forget_base(done.slot);
    return false;
  }
  if (done.pixmap.height > 0 && !textures_->update_rgba(it->second.texture, int(done.first_row),
                                                        int(done.pixmap.height), done.pixmap.data)) {
    forget_base(done.slot);
    return false;
  }
  ++renders_;
  ++row_renders_;
  rows_rendered_ += done.pixmap.height;
  ++owner_renders_[std::get<0>(done.slot)];
  it->second.key = done.key;
  return true;
}

const CachedPicture* PageTextureCache::request(std::uint64_t owner, std::uint64_t page, std::uint64_t key,
                                               float scale, const std::function<RenderSource()>& source,
                                               std::optional<std::uint64_t> look) {
  if (!textures_ || !textures_->updates_in_place()) look.reset();
  return ask({owner, page, kWholePage}, key, look, scale, {}, true, source, nullptr);
}

const CachedPicture* PageTextureCache::request_strip(std::uint64_t owner, std::uint64_t page, std::uint64_t strip,
                                                     std::uint64_t key, float scale, std::uint64_t first_row,
                                                     std::uint32_t rows, bool may_render,
                                                     const std::function<RenderSource()>& source, bool* queued) {
  return ask({owner, page, std::min(strip, kWholePage - 1)}, key, std::nullopt, scale, {first_row, rows}, may_render,
             source, queued);
}

const CachedPicture* PageTextureCache::ask(const Slot& slot, std::uint64_t key, std::optional<std::uint64_t> look,
                                           float scale, Region region, bool may_render,
                                           const std::function<RenderSource()>& source, bool* queued) {
  if (queued) *queued = false;
  const auto [owner, page, strip] = slot;
  auto found = pictures_.find(slot);
  if (found != pictures_.end() && found->second.key == key) return &found->second;
  if (!may_render) return found == pictures_.end() ? nullptr : &found->second;
  if (!worker_) {
    const auto epoch = epochs_.find(owner);
    Job job{slot, key, epoch == epochs_.end() ? 0 : epoch->second, look, false, scale, region, source()};
    if (job.source.layout && page < job.source.layout->pages.size()) {
      Rendered done = render(job);
      // Rows for another picture than the one held: the whole page.
      if (!take_in(done)) {
        job.look.reset();
        done = render(job);
        take_in(done);
      }
      if (queued) *queued = true;
    }
    found = pictures_.find(slot);
    return found == pictures_.end() ? nullptr : &found->second;
  }
  {
    std::lock_guard lock(worker_->mutex);
    auto queued_job = std::find_if(worker_->jobs.begin(), worker_->jobs.end(),
                                   [&](const Job& j) { return j.slot == slot; });
    const auto epoch = epochs_.find(owner);
    const std::uint64_t now = epoch == epochs_.end() ? 0 : epoch->second;
    // A picture under way or finished and not yet taken in is not asked
    // for again, unless a newer request for the page waits behind it.
    const Job& r = worker_->running_job;
    const bool underway =
        queued_job == worker_->jobs.end() &&
        ((worker_->busy && r.slot == slot && r.key == key && r.epoch == now) ||
         std::any_of(worker_->done.begin(), worker_->done.end(), [&](const Rendered& d) {
           return d.slot == slot && d.key == key && d.epoch == now;
         }));
    if (!underway && (queued_job == worker_->jobs.end() || queued_job->key != key)) {
      bool rows_likely = false;
      if (look) {
        std::lock_guard bases(bases_mutex_);
        const auto base = bases_.find(slot);
        rows_likely = base != bases_.end() && base->second.look == *look && base->second.epoch == now;
      }
      Job job{slot, key, now, look, rows_likely, scale, region, source()};
      if (queued_job != worker_->jobs.end()) *queued_job = std::move(job);
      else worker_->jobs.push_back(std::move(job));
      if (queued) *queued = true;
    }
  }
  worker_->wanted.notify_one();
  return found == pictures_.end() ? nullptr : &found->second;
}

std::size_t PageTextureCache::collect() {
  if (!worker_) return 0;
  std::vector<Rendered> done;
  {
    std::lock_guard lock(worker_->mutex);
    done.swap(worker_->done);
  }
  std::size_t taken = 0;
  for (auto& d : done) {
    const auto epoch = epochs_.find(std::get<0>(d.slot));
    if ((epoch == epochs_.end() ? 0 : epoch->second) != d.epoch) continue;  // asked before `forget`
    // Rows that no longer fit the picture held are dropped: the next
    // request renders the page whole.
    if (take_in(d)) ++taken;
  }
  return taken;
}

std::size_t PageTextureCache::take_in_rows(double max_ms) {
  if (!worker_) return 0;
  std::vector<Rendered> rows;
  {
    std::unique_lock lock(worker_->mutex);
    const auto rows_only = [&] {
      return std::all_of(worker_->jobs.begin(), worker_->jobs.end(), [](const Job& j) { return j.rows_likely; }) &&
             (!worker_->busy || worker_->running_job.rows_likely);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(max_ms);
    worker_->idle.wait_until(lock, deadline, [&] { return (worker_->jobs.empty() && !worker_->busy) || !rows_only(); });
    // Only the rows finished first, in order: a whole picture would replace
    // a texture the frame has drawn.
    const auto first_whole =
        std::find_if(worker_->done.begin(), worker_->done.end(), [](const Rendered& d) { return !d.rows_of; });
    rows.assign(std::make_move_iterator(worker_->done.begin()), std::make_move_iterator(first_whole));
    worker_->done.erase(worker_->done.begin(), first_whole);
  }
  std::size_t taken = 0;
  for (auto& d : rows) {
    const auto epoch = epochs_.find(std::get<0>(d.slot));
    if ((epoch == epochs_.end() ? 0 : epoch->second) != d.epoch) continue;
    if (take_in(d)) ++taken;
  }
  return taken;
}

void PageTextureCache::trim(std::uint64_t owner, std::size_t first, std::size_t last) {
  if (bytes_ <= budget_) return;
  std::vector<render::KeptPicture> kept;
  for (const auto& [id, picture] : pictures_)
    if (std::get<0>(id) == owner && std::get<2>(id) == kWholePage)
      kept.push_back({std::size_t(std::get<1>(id)), picture.bytes});
  for (std::size_t page : render::pictures_to_drop(kept, first, last, budget_)) drop(owner, page);
}

void PageTextureCache::drop(std::uint64_t owner, std::uint64_t page) {
  auto found = pictures_.find({owner, page, kWholePage});
  if (found != pictures_.end()) free_slot(found);
}

void PageTextureCache::keep_strips(std::uint64_t owner,
                                   const std::set<std::pair<std::uint64_t, std::uint64_t>>& seen) {
  const auto unseen = [&](const Slot& slot) {
    return std::get<0>(slot) == owner && std::get<2>(slot) != kWholePage &&
           !seen.contains({std::get<1>(slot), std::get<2>(slot)});
  };
  if (worker_) {
    std::lock_guard lock(worker_->mutex);
    std::erase_if(worker_->jobs, [&](const Job& j) { return unseen(j.slot); });
    std::erase_if(worker_->done, [&](const Rendered& d) { return unseen(d.slot); });
  }
  for (auto it = pictures_.lower_bound({owner, 0, 0}); it != pictures_.end() && std::get<0>(it->first) == owner;) {
    auto next = std::next(it);
    if (unseen(it->first)) free_slot(it);
    it = next;
  }
}

void PageTextureCache::forget(std::uint64_t owner) {
  if (worker_) {
    std::lock_guard lock(worker_->mutex);
    std::erase_if(worker_->jobs, [&](const Job& j) { return std::get<0>(j.slot) == owner; });
    std::erase_if(worker_->done, [&](const Rendered& d) { return std::get<0>(d.slot) == owner; });
    ++epochs_[owner];  // the render running now, if it is the owner's
  }
  owner_renders_.erase(owner);
  for (auto it = pictures_.lower_bound({owner, 0, 0}); it != pictures_.end() && std::get<0>(it->first) == owner;)
    free_slot(it++);
  // Those of renders not taken in, too (one under way may still leave its
  // own, of an epoch no job has).
  std::lock_guard lock(bases_mutex_);
  std::erase_if(bases_, [&](const auto& entry) { return std::get<0>(entry.first) == owner; });
}

std::size_t PageTextureCache::renders(std::uint64_t owner) const {
  const auto it = owner_renders_.find(owner);
  return it == owner_renders_.end() ? 0 : it->second;
}

std::size_t PageTextureCache::size() const {
  return std::size_t(std::count_if(pictures_.begin(), pictures_.end(),
                                   [](const auto& p) { return std::get<2>(p.first) == kWholePage; }));
}

std::size_t PageTextureCache::size(std::uint64_t owner) const {
  std::size_t n = 0;
  for (auto it = pictures_.lower_bound({owner, 0, 0}); it != pictures_.end() && std::get<0>(it->first) == owner; ++it)
    n += std::get<2>(it->first) == kWholePage;
  return n;
}

std::size_t PageTextureCache::strips(std::uint64_t owner) const {
  std::size_t n = 0;
  for (auto it = pictures_.lower_bound({owner, 0, 0}); it != pictures_.end() && std::get<0>(it->first) == owner; ++it)
    n += std::get<2>(it->first) != kWholePage;
  return n;
}

const CachedPicture* PageTextureCache::held(std::uint64_t owner, std::uint64_t page) const {
  const auto it = pictures_.find({owner, page, kWholePage});
  return it == pictures_.end() ? nullptr : &it->second;
}

const CachedPicture* PageTextureCache::held_strip(std::uint64_t owner, std::uint64_t page, std::uint64_t strip) const {
  const auto it = pictures_.find({owner, page, strip});
  return it == pictures_.end() ? nullptr : &it->second;
}

std::size_t PageTextureCache::pending() const {
  if (!worker_) return 0;
  std::lock_guard lock(worker_->mutex);
  return worker_->jobs.size() + (worker_->busy ? 1 : 0) + worker_->done.size();
}

void PageTextureCache::wait_idle() {
  if (!worker_) return;
  std::unique_lock lock(worker_->mutex);
  worker_->idle.wait(lock, [&] { return worker_->jobs.empty() && !worker_->busy; });
}

}  // namespace tavix::word::ui
