/*
 * Plain data describing a character and its animation clips; zero sizes and speeds are stored as
 * written, so code reading them must put in the defaults.
 */
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/i18n/text.h"
#include "engine/util/geometry.h"
#include "platform/color.h"

namespace tolvane {

struct AnimationClip {
  std::vector<Rectangle> Frames;  // sprite-sheet rectangles in playing order
  double FrameTime = 0;
  bool Loop = false;
};

enum Voice : int {
  VoiceBubble = 0,
  VoiceLog = 1,
};

struct Character {
  std::string Name;
  Text Label;
  std::string Sprite;
  std::unordered_map<std::string, AnimationClip> Animations;  // "walk", "idle"
  double Speed = 0;                                           // <= 0 means 60 px/s
  std::optional<Color> SpeechColor;
  tolvane::Voice Voice = VoiceBubble;
  Point Start;
  double W = 0;  // 0 means 24
  double H = 0;  // 0 means 56

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "character"; }
  // Worked out at each call, so later changes to Name or Label show; only an empty Label falls
  // back to Name.
  Text DisplayName() const { return Label.Empty() ? plain(Name) : Label; }
};

}  // namespace tolvane
