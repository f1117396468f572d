#include "engine/core/player_options.h"

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/i18n/text.h"
#include "platform/sys/announce.h"
#include "platform/sys/system.h"
#include "platform/sys/text.h"

namespace tolvane {

void OfferOptions(Game& g) {
  PlayerOptions& o = g.rt().options;
  o.path = SettingsPath(g.SaveDir);
  o.settings = LoadSettings(o.path);
}

bool OptionsOffered(const Game& g) {
  return !g.rt().options.path.empty();
}

const Settings& PlayerSettings(const Game& g) {
  return g.rt().options.settings;
}

void ChangeSettings(Game& g, const Settings& s) {
  PlayerOptions& o = g.rt().options;
  if (!s.Speech && o.settings.Speech) DefaultAnnouncer().StopSpeaking();
  o.settings = s;
  if (o.path.empty()) return;
  if (auto err = StoreSettings(o.path, s)) {
    WriteStderr("[tolvane] settings not stored: " + err->Text() + "\n");
  }
}

double LineDuration(const Game& g, const std::string& line) {
  return (1.2 + 0.05 * double(CodePointCount(line))) * PlayerSettings(g).TextSpeed;
}

bool LineHeld(Game& g) {
  const Settings& s = PlayerSettings(g);
  return s.LinesWaitForClick || (s.Speech && DefaultAnnouncer().Speaking());
}

void LineSkipped(Game& g) {
  if (PlayerSettings(g).Speech) DefaultAnnouncer().StopSpeaking();
}

void AnnounceText(Game& g, const std::string& text) {
  if (text.empty()) return;
  DefaultAnnouncer().Announce(text, PlayerSettings(g).Speech);
}

void AnnounceHover(Game& g) {
  std::string hint = g.HoverHint();
  if (hint == g.rt().options.hoverSaid) return;
  g.rt().options.hoverSaid = hint;
  AnnounceText(g, hint);
}

}  // namespace tolvane
