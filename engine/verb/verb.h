#pragma once

#include <string>

#include "engine/i18n/phrase.h"
#include "engine/i18n/text.h"
#include "engine/model/action.h"

namespace tolvane {

class Game;
struct Hotspot;

struct Verb {
  std::string Name;
  Text Label;  // the ring's, the bar's and, without a phrase, the line's word
  ActionPtr Default;
  // How the hover and log lines read per language: Phrase for the verb on something
  // ("Nézd meg {obj.acc}"), PhraseWith (on "use") for a held item over something
  // ("Használd {item.acc} {target.sup}"). Empty, or a form missing: label and name.
  Text Phrase;
  Text PhraseWith;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "verb"; }
};

extern const Text MsgNothing;
extern const Text MsgNotThat;
extern const Text HintVerb;
extern const Text HintVerbOn;
extern const Text HintVerbWith;

// The hotspot's label, or its plain name when it has none.
Text hotspotLabel(const Hotspot& h);
// The registered verb's label (even an empty one), else the plain name.
Text verbLabel(const Game& g, const std::string& name);

// What the verbs' phrases name: a hotspot (an exit's, a character's) or an item.
Noun hotspotNoun(const Hotspot& h);
Noun itemNoun(const Game& g, const std::string& name);
// The line for verb applied to obj: the verb's Phrase, else its label and obj's label.
std::string VerbLine(const Game& g, const std::string& verb, const Noun& obj);
// The line for item held over target (an item when onItem): the item's UsePhrase, else the "use"
// verb's PhraseWith, else "use" label, item and target.
std::string UseLine(const Game& g, const std::string& item, const Noun& target, bool onItem);

// Registers look, use, talk and take with their "en" and "hu" labels.
void registerDefaultVerbs(Game& g);

}  // namespace tolvane
