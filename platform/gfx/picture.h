// Decoding pictures (PNG, JPEG; recognised by their signature) and writing PNG files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/sys/error.h"

namespace tolvane {

// Decodes PNG or JPEG bytes into a premultiplied RGBA image. Anything else, and a picture whose
// header asks for more than 32 Mi pixels, is an error.
Result<Image> DecodePicture(std::span<const uint8_t> bytes);
// The picture as DrawImage stretching it over a whole transparent w x h image leaves it, without
// holding the whole decoded picture where the format allows (plain PNG).
Result<Image> DecodePictureStretched(std::span<const uint8_t> bytes, int w, int h);
// Width and height from the header, without decoding; none when it is no picture we read.
std::optional<std::pair<int, int>> PictureSize(std::span<const uint8_t> bytes);
// Encodes an image as PNG (un-premultiplying the colour).
Result<std::vector<uint8_t>> EncodePng(const Image& img);
std::optional<Error> WritePng(const Image& img, const std::string& path);

}  // namespace tolvane
