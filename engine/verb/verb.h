#pragma once

#include <string>

#include "engine/i18n/text.h"
#include "engine/model/action.h"

namespace tolvane {

class Game;
struct Hotspot;

struct Verb {
  std::string Name;
  Text Label;
  ActionPtr Default;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "verb"; }
};

extern const Text MsgNothing;
extern const Text MsgNotThat;
extern const Text HintVerb;
extern const Text HintVerbOn;

// The hotspot's label, or its plain name when it has none.
Text hotspotLabel(const Hotspot& h);
// The registered verb's label (even an empty one), else the plain name.
Text verbLabel(const Game& g, const std::string& name);

// Registers look, use, talk and take with their "en" and "hu" labels.
void registerDefaultVerbs(Game& g);

}  // namespace tolvane
