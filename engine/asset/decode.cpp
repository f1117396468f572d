/*
 * Reads picture files and decodes them on the calling thread or on a small pool of detached
 * workers, with a process-wide table that lets equal requests share one result. A request is
 * looked up by tree, path and screen size; on a miss the file is decoded with no lock held and the
 * result is then stored. The deferred form queues that same path as a task and returns its future.
 * Queue and table have a mutex each, since workers and callers reach both.
 */
#include "engine/asset/decode.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/asset/fs.h"
#include "platform/gfx/picture.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TOLVANE_DECODE_INLINE 1
#endif

namespace tolvane {

namespace {

#if !defined(TOLVANE_DECODE_INLINE)
// A few threads for the life of the process; each job decodes one picture.
class workers {
 public:
  static workers& shared() {
    // Never destroyed: a detached worker may still be decoding when the process ends.
    static workers* w = new workers;
    return *w;
  }
  // Threads start on demand, when none is waiting and the limit allows. If starting one fails
  // while others run, the job is simply queued for them.
  void post(std::function<void()> job) {
    std::unique_lock lock(mu_);
    if (idle_ == 0 && started_ < limit_) {
      try {
        std::thread([this] { loop(); }).detach();
        ++started_;
      } catch (const std::system_error&) {
        if (started_ == 0) {
          // No thread to be had and none running: decoded here, as without threads.
          lock.unlock();
          job();
          return;
        }
      }
    }
    jobs_.push_back(std::move(job));
    lock.unlock();
    cv_.notify_one();
  }

 private:
  // hardware_concurrency() may return 0, which the clamp turns into 1; 16 cores give 4.
  workers() : limit_(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4)) {}
  void loop() {
    std::unique_lock lock(mu_);
    for (;;) {
      ++idle_;
      cv_.wait(lock, [&] { return !jobs_.empty(); });
      --idle_;
      // Taken off the queue under the lock but run without it, so a long decode blocks neither
      // post() nor the other workers.
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  int idle_ = 0, started_ = 0;
  const int limit_;
};
#endif

// Pictures decoded once for the whole process and shared while any game holds them: the same
// file under two names, or in two games at once (the explorer's), is decoded and held once.
class sharedPictures {
 public:
  using key = std::tuple<const FileTree*, std::string, int, int>;
  std::optional<decodedPicture> find(const key& k) {
    std::lock_guard lock(mu_);
    prune();
    auto it = held_.find(k);
    if (it == held_.end()) return std::nullopt;
    return it->second;
  }
  void keep(const key& k, const decodedPicture& d) {
    // Failures are not stored: a missing file is tried again, and prune() can read pic unchecked.
    if (!d.pic) return;
    std::lock_guard lock(mu_);
    held_.insert_or_assign(k, d);
  }
  void forget(const FileTree* tree, const std::string& path) {
    std::lock_guard lock(mu_);
    std::erase_if(held_, [&](const auto& kv) {
      return std::get<0>(kv.first) == tree && std::get<1>(kv.first) == path;
    });
  }
  void release() {
    std::lock_guard lock(mu_);
    prune();
  }

 private:
  // Held here alone: no game draws it any more.
  void prune() {
    // Call with mu_ held. A count of 1 is the table's own reference.
    std::erase_if(held_, [](const auto& kv) { return kv.second.pic->SharedBy() <= 1; });
  }
  std::mutex mu_;
  std::map<key, decodedPicture> held_;
};

sharedPictures& shared() {
  static sharedPictures* s = new sharedPictures;  // outlives every game
  return *s;
}

decodedPicture decodeNow(const FileTree* tree, const std::string& path, int screenW, int screenH) {
  decodedPicture out;
  auto bytes = openAssetIn(tree, path);
  if (!bytes) return out;
  if (screenW > 0 && screenH > 0) {
    auto size = PictureSize(*bytes);
    // Compares pixel counts, in double so that the products cannot overflow int. For a 1920x1080
    // screen (2,073,600), 3840x2160 is reduced, while 4000x500 (2,000,000) stays whole although it
    // is wider.
    if (size && double(size->first) * size->second > double(screenW) * screenH) {
      auto pic = DecodePictureStretched(*bytes, screenW, screenH);
      if (pic) {
        out.pic = std::move(*pic);
        out.stretched = true;
      }
      return out;
    }
  }
  auto pic = DecodePicture(*bytes);
  if (pic) out.pic = std::move(*pic);
  return out;
}

}  // namespace

decodedPicture decodePictureFile(const FileTree* tree, const std::string& path, int screenW,
                                 int screenH) {
  // Both sides become 0, so that 800x0 and 0x0 share one key.
  if (screenW <= 0 || screenH <= 0) screenW = screenH = 0;
  const sharedPictures::key k{tree, path, screenW, screenH};
  if (auto d = shared().find(k)) return *d;
  decodedPicture d = decodeNow(tree, path, screenW, screenH);
  shared().keep(k, d);
  return d;
}

std::future<decodedPicture> decodePictureLater(const FileTree* tree, const std::string& path,
                                               int screenW, int screenH) {
#if defined(TOLVANE_DECODE_INLINE)
  std::promise<decodedPicture> done;
  done.set_value(decodePictureFile(tree, path, screenW, screenH));
  return done.get_future();
#else
  // std::function needs a copyable callable and packaged_task is move-only, hence the shared_ptr.
  // The path is captured by copy, but tree is a bare pointer and must outlive the task.
  auto task = std::make_shared<std::packaged_task<decodedPicture()>>(
      [tree, path, screenW, screenH] { return decodePictureFile(tree, path, screenW, screenH); });
  auto result = task->get_future();
  workers::shared().post([task] { (*task)(); });
  return result;
#endif
}

void forgetDecodedPicture(const FileTree* tree, const std::string& path) {
  shared().forget(tree, path);
}

void returnFreedPictureMemory() {
  // Before the trim, so that the pixels dropped here are already free when the heap is handed
  // back.
  shared().release();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace tolvane
