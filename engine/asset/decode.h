// Pictures decoded on worker threads and handed to the main thread, which alone draws them.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>

#include "platform/gfx/image.h"

namespace tolvane {

class FileTree;

// A picture as the game holds it: whole, or already reduced to the screen it is stretched over.
struct decodedPicture {
  std::optional<Image> pic;  // none: missing or unreadable
  bool stretched = false;    // reduced to the requested screen size
};

// Decodes the file at path of tree (the disk when null). With a screen size, a picture with more
// pixels than that screen comes back as the stretched draw over it would leave it.
decodedPicture decodePictureFile(const FileTree* tree, const std::string& path, int screenW = 0,
                                 int screenH = 0);

// Runs the decode on a worker; where the build has no threads (the page), at once.
std::future<decodedPicture> decodePictureLater(const FileTree* tree, const std::string& path,
                                               int screenW = 0, int screenH = 0);

// The file at path of tree changed: what is held of it for the process is dropped, so the next
// decode reads it again. Decodes of it under way must have finished.
void forgetDecodedPicture(const FileTree* tree, const std::string& path);

// After a scene's pictures are let go: freed pixel memory goes back to the system.
void returnFreedPictureMemory();

}  // namespace tolvane
