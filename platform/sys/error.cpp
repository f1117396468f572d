/*
 * Each constructed error gets a fresh identity that its copies share. Is follows the wrapped chain
 * comparing those pointers, so equal text alone never matches.
 */
#include "platform/sys/error.h"

namespace tolvane {

Error::Error(std::string text) : text_(std::move(text)), id_(std::make_shared<const Identity>()) {}

Error::Error(std::string text, const Error& wrapped)
    : text_(std::move(text)),
      id_(std::make_shared<const Identity>()),
      wrapped_(std::make_shared<const Error>(wrapped)) {}

bool Error::Is(const Error& target) const {
  for (const Error* e = this; e != nullptr; e = e->wrapped_.get()) {
    if (e->id_ == target.id_) return true;
  }
  return false;
}

}  // namespace tolvane
