#include "engine/asset/manager.h"

#include <cstdint>

#include "engine/asset/fs.h"
#include "engine/core/manager.h"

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

const Image& loadedAssets::image(const Manager<Asset>& am, const std::string& name) {
  auto it = images.find(name);
  if (it != images.end()) return it->second;
  std::optional<Image> img;
  if (const Asset* a = am.Find(name)) img = loadImageFile(a->Path);
  if (!img) {
    img = placeholderImage(name, defaultW, defaultH);
    placeholders[name] = true;
  }
  // Failures are cached too: a broken picture is not reopened on every frame.
  return images.emplace(name, std::move(*img)).first->second;
}

bool loadedAssets::isPlaceholder(const std::string& name) const {
  auto it = placeholders.find(name);
  return it != placeholders.end() && it->second;
}

}  // namespace tolvane
