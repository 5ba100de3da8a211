/*
 * Makes font preview pictures on a background thread: callers ask with want and later collect with
 * take. Names queue newest first, finished pictures wait in a map until taken or pushed out by
 * newer ones, and one mutex guards all of it. Once a picture is stored, the wake callback runs so
 * that a frame can come back for it.
 */
#include "word/ui/previews/font_list.h"

#include <algorithm>
#include <utility>

namespace tavix::word::ui {

FontPreviewWorker::FontPreviewWorker(std::shared_ptr<fonts::FontDb> db, float scale, std::function<void()> wake)
    : db_(std::move(db)), scale_(scale), wake_(std::move(wake)), thread_([this](std::stop_token stop) { run(stop); }) {}

FontPreviewWorker::~FontPreviewWorker() {
  thread_.request_stop();
  changed_.notify_all();
}

void FontPreviewWorker::want(std::string_view family) {
  {
    std::lock_guard lock(mutex_);
    if (made_.contains(family) || (working_ && *working_ == family)) return;
    if (auto at = std::find(wanted_.begin(), wanted_.end(), family); at != wanted_.end()) {
      if (at == wanted_.begin()) return;
      wanted_.erase(at);  // asked again: to the front
    }
    // What is asked for last is made first; a full queue loses its oldest name, which must then be
    // asked for again.
    wanted_.emplace_front(family);
    if (wanted_.size() > kMostWanted) wanted_.pop_back();
  }
  changed_.notify_all();
}

bool FontPreviewWorker::ready(std::string_view family) {
  std::lock_guard lock(mutex_);
  return made_.contains(family);
}

std::optional<render::PagePixmap> FontPreviewWorker::take(std::string_view family) {
  std::lock_guard lock(mutex_);
  auto found = made_.find(family);
  if (found == made_.end()) return std::nullopt;
  render::PagePixmap picture = std::move(found->second);
  made_.erase(found);
  std::erase(made_order_, family);
  return picture;
}

void FontPreviewWorker::wait_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return wanted_.empty() && !working_; });
}

void FontPreviewWorker::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    if (!changed_.wait(lock, stop, [&] { return !wanted_.empty(); })) return;
    working_ = std::move(wanted_.front());
    wanted_.pop_front();
    const std::string family = *working_;
    lock.unlock();
    // Rendered without the lock, so want, ready and take don't wait for a slow font. Meanwhile
    // working_ keeps want from queueing this name twice.
    render::PagePixmap picture = render_font_preview(*db_, family, scale_);
    lock.lock();
    made_[family] = std::move(picture);
    made_order_.push_back(family);
    if (made_order_.size() > kMostMade) {
      made_.erase(made_order_.front());
      made_order_.pop_front();
    }
    // The callback runs unlocked, so it may call want or take without deadlock.
    lock.unlock();
    if (wake_) wake_();
    lock.lock();
    working_.reset();  // idle only once the window was told
    changed_.notify_all();
  }
}

}  // namespace tavix::word::ui
