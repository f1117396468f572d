/*
 * Keeps the player's options in the game's runtime state and carries them to the audio, the window
 * and the announcer. One of the two setup calls chooses the path and whether changes are stored;
 * OfferOptions then loads the settings, and OfferLanguages relies on that. Later changes go
 * through ChangeSettings, which compares old with new before replacing them. The announcing
 * functions remember what they last said, so they can be called repeatedly without repeating
 * themselves.
 */
#include "engine/core/player_options.h"

#include <algorithm>
#include <utility>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/i18n/text.h"
#include "platform/sys/announce.h"
#include "platform/sys/system.h"
#include "platform/sys/text.h"

namespace tolvane {

bool LanguageFromCommandLine = false;

void UsePlayerSettings(Game& g) {
  PlayerOptions& o = g.rt().options;
  o.path = SettingsPath(g.SaveDir);
  o.store = true;
}

void StartFromSettings(Game& g, const std::string& path) {
  PlayerOptions& o = g.rt().options;
  o.path = path;
  o.store = false;
}

void OfferOptions(Game& g) {
  PlayerOptions& o = g.rt().options;
  o.offered = true;
  if (!o.path.empty()) o.settings = LoadSettings(o.path);
  g.Audio.SetVolumes(o.settings.MusicVolume, o.settings.EffectsVolume);
}

void OfferLanguages(Game& g, const std::vector<std::string>& langs) {
  PlayerOptions& o = g.rt().options;
  if (!o.offered || langs.size() < 2) return;
  // Kept before the language is chosen, so the list is there even when the command line wins.
  o.languages = langs;
  const std::string& want = o.settings.Language;
  if (LanguageFromCommandLine || want.empty() || want == Lang) return;
  if (std::find(langs.begin(), langs.end(), want) != langs.end()) Lang = want;
}

void ChangeLanguage(Game& g, const std::string& lang) {
  PlayerOptions& o = g.rt().options;
  Lang = lang;
  // The hover line is said again in the new language.
  o.hoverSaid.clear();
  // A changed copy, because ChangeSettings needs the old values still in place to see what
  // differs.
  Settings s = o.settings;
  s.Language = lang;
  ChangeSettings(g, s);
}

void WindowFullscreenIs(Game& g, bool full) {
  PlayerOptions& o = g.rt().options;
  const bool changed = o.windowFullscreen && *o.windowFullscreen != full;
  o.windowFullscreen = full;
  // The first report is just recorded, as there is nothing to compare it with. While a request is
  // waiting, the window has yet to follow it, so its report must not overwrite the player's
  // choice.
  if (!changed || full == o.settings.Fullscreen || o.fullscreenWanted) return;
  Settings s = o.settings;
  s.Fullscreen = full;
  ChangeSettings(g, s);
  // ChangeSettings has just asked for the state the window is already in, so that request is
  // dropped.
  o.fullscreenWanted.reset();
}

std::optional<bool> TakeFullscreenRequest(Game& g) {
  return std::exchange(g.rt().options.fullscreenWanted, std::nullopt);
}

bool OptionsOffered(const Game& g) {
  return g.rt().options.offered;
}

const Settings& PlayerSettings(const Game& g) {
  return g.rt().options.settings;
}

void ChangeSettings(Game& g, const Settings& s) {
  PlayerOptions& o = g.rt().options;
  // Both comparisons must come before the new settings are assigned, or no change would be seen.
  if (!s.Speech && o.settings.Speech) DefaultAnnouncer().StopSpeaking();
  if (s.Fullscreen != o.settings.Fullscreen) o.fullscreenWanted = s.Fullscreen;
  o.settings = s;
  g.Audio.SetVolumes(s.MusicVolume, s.EffectsVolume);
  if (!o.store || o.path.empty()) return;
  if (auto err = StoreSettings(o.path, s)) {
    WriteStderr("[tolvane] settings not stored: " + err->Text() + "\n");
  }
}

double LineDuration(const Game& g, const std::string& line) {
  // At a text speed of 1, a line of 20 code points gives 1.2 + 1.0 = 2.2; a larger text speed
  // keeps it longer.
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
  // An empty hint is remembered too, so pointing at the same thing again after leaving it is
  // announced.
  g.rt().options.hoverSaid = hint;
  AnnounceText(g, hint);
}

void AnnounceDialog(Game& g) {
  std::string text;
  if (auto& d = g.rt().dialogs.open) {
    const DialogNode& node = d->Node;
    if (d->LineIdx >= 0 && size_t(d->LineIdx) < node.Lines.size()) {
      const DialogLine& line = node.Lines[size_t(d->LineIdx)];
      const std::string who = g.CharacterLabel(line.Speaker).String();
      text = who.empty() ? line.Text.String() : who + ": " + line.Text.String();
    } else if (d->LineIdx < 0) {
      // Numbered as the number keys pick them.
      int n = 0;
      for (int i : offeredChoices(g, node)) {
        if (n > 0) text += " ";
        // The number counts offered choices, not positions in the node: if choices 0 and 2 are
        // offered, they are read as 1 and 2.
        text += std::to_string(++n) + ". " + node.Choices[size_t(i)].Text.String();
      }
    }
  }
  if (text == g.rt().options.dialogSaid) return;
  // With no dialog open the text is empty, which clears the memory, so the same line is announced
  // again when a dialog reopens with it.
  g.rt().options.dialogSaid = text;
  AnnounceText(g, text);
}

}  // namespace tolvane
