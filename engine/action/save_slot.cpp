#include <future>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/action/queue.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"
#include "engine/state/messages.h"
#include "engine/state/save.h"
#include "engine/util/log.h"

namespace tolvane {
namespace {

// The game is taken as it stands when the action starts; the file is written on a worker, since
// flushing it to disk takes longer than an update may. The next update waits for the write, so a
// save always takes two updates however fast the disk is, and a runner dropped mid-write (a load,
// the game quitting) waits for it too: nothing is lost. The browser has no flush to wait for and
// writes at once.
class saveRunner final : public Runner {
 public:
  explicit saveRunner(int slot) : slot(slot) {}

  Status Tick(Ctx& ctx) override {
    Game& g = *ctx.Game;
    if (!write.valid()) {
      auto prepared = prepareSave(g, slot);
      if (!prepared) return failed(g, prepared.error());
#ifndef __EMSCRIPTEN__
      try {
        write = std::async(std::launch::async, [s = std::move(*prepared)] { return writeSave(s); });
        return StatusRunning;
      } catch (const std::system_error&) {
        // No thread to be had: written here instead.
      }
#endif
      if (auto err = writeSave(*prepared)) return failed(g, *err);
      return StatusDone;
    }
    if (auto err = write.get()) return failed(g, *err);
    return StatusDone;
  }

 private:
  Status failed(Game& g, const Error& err) const {
    logf("saveSlot %d: %v", {slot, err});
    // Otherwise a failed save looks exactly like one that worked.
    FlashLine(g, SaveFailedLine(err, EngineWordsOf(g)));
    return StatusFailed;
  }

  int slot;
  std::future<std::optional<Error>> write;
};

class saveSlotAction final : public Action {
 public:
  explicit saveSlotAction(int slot) : slot(slot) {}
  RunnerPtr Start() const override { return std::make_shared<saveRunner>(slot); }
  void Visit(ActionVisitor& v) const override { v.Kind("SaveSlot"); }

 private:
  int slot;
};

}  // namespace

ActionPtr SaveSlot(int slot) {
  return std::make_shared<saveSlotAction>(slot);
}

}  // namespace tolvane
