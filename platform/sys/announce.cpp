/*
 * Picks the announcer at each call, so a replacement counts from the next call on.
 */
#include "platform/sys/announce.h"

namespace tolvane {

Announcer& platformAnnouncer();

namespace {
Announcer* installed = nullptr;
}  // namespace

Announcer& DefaultAnnouncer() {
  return installed ? *installed : platformAnnouncer();
}

void SetDefaultAnnouncer(Announcer* a) {
  installed = a;
}

}  // namespace tolvane
