/*
 * Serves a game's pictures by name, decoding on first use or collecting a decode that a prefetch
 * began. Whole pictures and copies reduced to the screen sit in separate maps, and a background
 * request chooses between them by pixel count. What cannot be decoded becomes a coloured
 * placeholder, stored like a real picture. The maps have no lock: workers hand results over
 * through futures, and the maps themselves are touched by the calling thread.
 */
#include "engine/asset/manager.h"

#include <chrono>
#include <cstdint>

#include "engine/model/manager.h"

namespace tolvane {

// The colour comes from a hash of the seed, so a name keeps its colour from run to run. The
// channels use different bytes of the hash and land between 60 and 187.
Image placeholderImage(const std::string& seed, int w, int h) {
  uint32_t h32 = 2166136261u;
  for (unsigned char b : seed) {
    h32 ^= b;
    h32 *= 16777619u;
  }
  // Seven bits plus 60 keeps every channel mid-tone, so a placeholder never reads as black or
  // white against the interface.
  Color c{static_cast<uint8_t>((h32 & 127) + 60), static_cast<uint8_t>(((h32 >> 8) & 127) + 60),
          static_cast<uint8_t>(((h32 >> 16) & 127) + 60), 255};
  Image img(w, h);
  img.Fill(c);
  return img;
}

Image loadedAssets::fromDecoded(const std::string& name, decodedPicture d) {
  if (d.pic) return std::move(*d.pic);
  placeholders[name] = true;
  return placeholderImage(name, defaultW, defaultH);
}

Image loadedAssets::load(const Manager<Asset>& am, const std::string& name) {
  if (auto ready = takePending(name, 0, 0)) return fromDecoded(name, std::move(*ready));
  const Asset* a = am.Find(name);
  return fromDecoded(name, a ? decodePictureFile(AssetFS, a->Path) : decodedPicture{});
}

std::optional<decodedPicture> loadedAssets::takePending(const std::string& name, int w, int h) {
  auto it = pending_.find(name);
  if (it == pending_.end()) return std::nullopt;
  pendingPicture p = std::move(it->second);
  pending_.erase(it);
  // Blocks until the worker is done, even if the size check below then discards the result. The
  // entry is already gone, as a future can be read only once.
  decodedPicture d = p.result.get();
  // Decoded for another use: a background stretched to another size, or the whole picture.
  if (p.w != w || p.h != h) return std::nullopt;
  return d;
}

void loadedAssets::prefetch(const Manager<Asset>& am, const std::string& name) {
  if (images.count(name) || pending_.count(name)) return;
  const Asset* a = am.Find(name);
  if (!a || a->Kind != AssetImage) return;  // the placeholder needs no worker
  pending_.emplace(name, pendingPicture{decodePictureLater(AssetFS, a->Path), 0, 0});
}

void loadedAssets::prefetchBackground(const Manager<Asset>& am, const std::string& name, int w,
                                      int h) {
  if (w <= 0 || h <= 0) return prefetch(am, name);
  // One decode per name at a time: a pending whole-picture prefetch also stops a background one,
  // and the other way round.
  if (images.count(name) || backgrounds.count(name) || pending_.count(name)) return;
  const Asset* a = am.Find(name);
  if (!a || a->Kind != AssetImage) return;
  pending_.emplace(name, pendingPicture{decodePictureLater(AssetFS, a->Path, w, h), w, h});
}

loadedAssets::~loadedAssets() {
  // Needed explicitly: unlike those of std::async, these futures do not wait when destroyed.
  for (auto& [name, p] : pending_) p.result.wait();
}

void loadedAssets::drop(const std::vector<std::string>& names) {
  bool any = false;
  for (const std::string& n : names) {
    // The counts are added so that both erases run; || would skip the second after a hit in the
    // first.
    any |= images.erase(n) + backgrounds.erase(n) > 0;
    // One under way is left to finish, waited for when the game goes.
    auto p = pending_.find(n);
    // A zero timeout only polls, so dropping a scene does not stall on a decode.
    if (p != pending_.end() &&
        p->second.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      pending_.erase(p);
      any = true;
    }
  }
  if (any) returnFreedPictureMemory();
}

void loadedAssets::reload(const Manager<Asset>& am, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    // Waited for, not left running: its result, read before the change, must not come back.
    if (auto p = pending_.find(n); p != pending_.end()) {
      p->second.result.wait();
      pending_.erase(p);
    }
    images.erase(n);
    backgrounds.erase(n);
    placeholders.erase(n);
    // Must follow the wait above: a decode still running would put the old picture back into the
    // shared table after this removal.
    if (const Asset* a = am.Find(n)) forgetDecodedPicture(AssetFS, a->Path);
  }
  returnFreedPictureMemory();
}

size_t loadedAssets::heldBytes() const {
  // Keyed by pixel storage, so two names sharing one 8 MB picture add 8 MB, not 16.
  std::unordered_map<const void*, size_t> storage;
  auto count = [&](const Image& img) {
    if (img.PixelsId() != nullptr) storage[img.PixelsId()] = img.StorageBytes();
  };
  for (const auto& [name, img] : images) count(img);
  for (const auto& [name, sp] : backgrounds) count(sp.pic);
  size_t total = 0;
  for (const auto& [id, bytes] : storage) total += bytes;
  return total;
}

// The reference survives later insertions, as unordered_map does not move its elements, but ends
// when drop() or reload() erases the name.
const Image& loadedAssets::image(const Manager<Asset>& am, const std::string& name) {
  auto it = images.find(name);
  if (it != images.end()) return it->second;
  // Failures are cached too: a broken picture is not reopened on every frame.
  return images.emplace(name, load(am, name)).first->second;
}

const Image& loadedAssets::background(const Manager<Asset>& am, const std::string& name, int w,
                                      int h) {
  auto whole = images.find(name);
  const void* from = whole == images.end() ? nullptr : whole->second.PixelsId();
  auto kept = backgrounds.find(name);
  // A kept copy is reused only at exactly this size and if made from the whole picture held now.
  // Once image() has loaded the whole, a copy decoded straight to screen size no longer matches
  // and is rebuilt from it.
  if (kept != backgrounds.end() && kept->second.whole.PixelsId() == from &&
      kept->second.pic.Width() == w && kept->second.pic.Height() == h) {
    return kept->second.pic;
  }
  if (w <= 0 || h <= 0) return image(am, name);
  Image src;
  if (whole != images.end()) {
    src = whole->second;
  } else {
    // Decoded for this screen: a large picture arrives already reduced and never whole.
    std::optional<decodedPicture> d = takePending(name, w, h);
    if (!d) {
      const Asset* a = am.Find(name);
      d = a ? decodePictureFile(AssetFS, a->Path, w, h) : decodedPicture{};
    }
    if (d->stretched) {
      return backgrounds.insert_or_assign(name, screenPicture{Image{}, std::move(*d->pic)})
          .first->second.pic;
    }
    src = fromDecoded(name, std::move(*d));
  }
  // A picture no larger than the screen is kept whole in images, where image() finds it too:
  // 1280x720 (921,600 pixels) on 1920x1080 (2,073,600) ends here. So does one with a zero side,
  // which keeps the divisions below from dividing by zero.
  if (double(src.Width()) * src.Height() <= double(w) * h) {
    if (whole != images.end()) return whole->second;
    return images.emplace(name, std::move(src)).first->second;
  }
  screenPicture sp;
  sp.pic = Image(w, h);
  // The axes scale separately, so the picture fills the screen whatever its shape: 3840x2160 onto
  // 1920x1080 gives 0.5 and 0.5, 2560x2160 gives 0.75 and 0.5.
  sp.pic.DrawImage(src, Geo{double(w) / src.Width(), double(h) / src.Height(), 0, 0});
  // Remembers the source for the PixelsId comparison at the top; without it the next call would
  // rebuild the copy.
  if (whole != images.end()) sp.whole = std::move(src);
  return backgrounds.insert_or_assign(name, std::move(sp)).first->second.pic;
}

bool loadedAssets::isPlaceholder(const std::string& name) const {
  auto it = placeholders.find(name);
  return it != placeholders.end() && it->second;
}

}  // namespace tolvane
