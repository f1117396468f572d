// The player's own choices for a game (volumes, text speed, speech, window, language), kept apart
// from the saves: a settings file beside the save directory. They belong to the player, not to the
// story, so no world start or load touches them.
#pragma once

#include <optional>
#include <string>

#include "platform/sys/error.h"

namespace tolvane {

struct Settings {
  double MusicVolume = 1.0;    // 0 .. 1
  double EffectsVolume = 1.0;  // 0 .. 1
  double TextSpeed = 1.0;      // how long a line stays, times its usual time: 0.5 .. 3
  bool LinesWaitForClick = false;
  bool Speech = false;  // lines, the hover line and choices also read aloud
  bool Fullscreen = false;
  std::string Language;          // the game's language the player picked; empty: the game's own
  bool HotspotHighlight = true;  // a held key outlines every hotspot that can be pointed at
  friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr double MinTextSpeed = 0.5;
inline constexpr double MaxTextSpeed = 3.0;

// The file beside a save directory: "saves" -> "saves.settings.json".
std::string SettingsPath(const std::string& saveDir);

// The settings from the bytes of a settings file. Missing fields keep their defaults and numbers
// are clamped to their ranges; anything that is not such a file is an error.
Result<Settings> ParseSettings(const std::string& bytes);
std::string FormatSettings(const Settings& s);

// Reads path: no file gives the defaults silently, a damaged one the defaults and one log line.
Settings LoadSettings(const std::string& path);
std::optional<Error> StoreSettings(const std::string& path, const Settings& s);

}  // namespace tolvane
