#pragma once

#include <string>

#include "engine/action/def.h"
#include "engine/i18n/text.h"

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

Text hotspotLabel(const Hotspot& h);

// Registers look, use, talk and take with their "en" and "hu" labels.
void registerDefaultVerbs(Game& g);

}  // namespace tolvane
