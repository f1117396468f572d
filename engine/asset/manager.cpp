#include "engine/asset/manager.h"

#include <cstdint>

#include "engine/asset/fs.h"
#include "engine/model/manager.h"

namespace tolvane {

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

Image loadedAssets::load(const Manager<Asset>& am, const std::string& name) {
  std::optional<Image> img;
  if (const Asset* a = am.Find(name)) img = loadImageFile(a->Path);
  if (img) return std::move(*img);
  placeholders[name] = true;
  return placeholderImage(name, defaultW, defaultH);
}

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
  if (kept != backgrounds.end() && kept->second.whole.PixelsId() == from &&
      kept->second.pic.Width() == w && kept->second.pic.Height() == h) {
    return kept->second.pic;
  }
  if (w <= 0 || h <= 0) return image(am, name);
  Image src = whole == images.end() ? load(am, name) : whole->second;
  if (double(src.Width()) * src.Height() <= double(w) * h) {
    if (whole != images.end()) return whole->second;
    return images.emplace(name, std::move(src)).first->second;
  }
  screenPicture sp;
  sp.pic = Image(w, h);
  sp.pic.DrawImage(src, Geo{double(w) / src.Width(), double(h) / src.Height(), 0, 0});
  if (whole != images.end()) sp.whole = std::move(src);
  return backgrounds.insert_or_assign(name, std::move(sp)).first->second.pic;
}

bool loadedAssets::isPlaceholder(const std::string& name) const {
  auto it = placeholders.find(name);
  return it != placeholders.end() && it->second;
}

}  // namespace tolvane
