// What the content names, read from the records and their actions without playing: flags read
// and set, and every player-facing text with where it sits.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/i18n/text.h"

namespace tolvane {

class Game;

struct contentText {
  std::string where;  // "hotspot bedroom/bed label"
  Text text;
};

struct contentFacts {
  std::set<std::string> flagsRead;  // by a condition or an exit's requirement
  // Those of them read outside the handlers of hotspots, items and verbs: by props, triggers,
  // exits, scene and stage entries, dialogs, scripts and widgets.
  std::set<std::string> flagsReadElsewhere;
  std::set<std::string> flagsSet;  // by an action, or set when the world starts
  // Variables a condition reads or an action sets; widgets and custom code may read others.
  std::set<std::string> varsNamed;
  std::vector<contentText> texts;  // the engine's own default texts left out
  // Custom actions and conditions (and a game's own kinds): what they read and set is unknown.
  std::vector<std::string> opaque;  // where each sits
};

// The game's derived content (exit hotspots) must be resolved.
contentFacts CollectFacts(Game& g);

// The languages of every translation, and the texts lacking one of them (texts without any
// language read alike in all and lack none).
std::set<std::string> TextLanguages(const contentFacts& f);
std::vector<std::pair<const contentText*, std::string>> TextsLacking(const contentFacts& f);

}  // namespace tolvane
