/*
 * Puts one spoken line before the player and holds its runner until the line has run its time or
 * is clicked away. The action keeps only speaker and text, and each Start makes a runner with its
 * own clock that shares the action. The first tick resolves and puts out the text; later ticks
 * only count time and look for a click.
 */
#include "engine/action/queue.h"
#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"
#include "platform/sys/text.h"

namespace tolvane {
namespace {

class sayAction final : public Action, public std::enable_shared_from_this<sayAction> {
 public:
  sayAction(std::string speaker, Text text) : speaker(std::move(speaker)), text(std::move(text)) {}
  RunnerPtr Start() const override;
  void Visit(ActionVisitor& v) const override {
    v.Kind("Say");
    v.Name(RefSpeaker, speaker);
    v.Words(text);
  }

  std::string speaker;
  Text text;
};

class sayRunner final : public Runner {
 public:
  explicit sayRunner(std::shared_ptr<const sayAction> spec) : spec(std::move(spec)) {}

  Status Tick(Ctx& ctx) override {
    Game& g = *ctx.Game;
    if (!started) {
      started = true;
      line = spec->text.String();
      duration = LineDuration(g, line);
      // Kept for the end of the line, so the speech is cleared only if this runner set it,
      // whatever VoiceOf would answer by then.
      bubble = VoiceOf(g, spec->speaker) == VoiceBubble;
      if (bubble) SetSpeech(g, spec->speaker, line);
      LogSpoken(g, spec->speaker, line);
      const std::string who = g.CharacterLabel(spec->speaker).String();
      AnnounceText(g, who.empty() ? line : who + ": " + line);
    }
    elapsed += ctx.DT;
    const bool clicked = InputOf(g).consumedClick();
    if (clicked) LineSkipped(g);
    // A click ends even a held line. Without one, the time must be up and the hold gone: with
    // duration 2.0 and elapsed 2.1, a held line still stays.
    if (!clicked && (elapsed < duration || LineHeld(g))) return StatusRunning;
    if (bubble) ClearSpeech(g);
    return StatusDone;
  }

 private:
  std::shared_ptr<const sayAction> spec;
  double elapsed = 0;
  double duration = 0;
  bool started = false;
  bool bubble = false;
  std::string line;
};

RunnerPtr sayAction::Start() const {
  return std::make_shared<sayRunner>(shared_from_this());
}

}  // namespace

ActionPtr Say(const std::string& speaker, Text text) {
  return std::make_shared<sayAction>(speaker, std::move(text));
}

}  // namespace tolvane
