// The fit check: every text laid out where the game shows it, in every language, and each one
// that is cut, overflows its box or covers another widget reported with the pixels it lacks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/lint/check.h"
#include "engine/lint/texts.h"

namespace tolvane {

class Game;

// The texts of the content in each of langs (empty: every language the game has, and the
// pseudo-language when it is the current one), laid out by
// the game's own widgets (the default interface when it registers none). Spoken lines are placed
// above their speaker where each scene stands it; hover lines are every verb with every hotspot,
// exit and carried item, and every item held over every hotspot. Lang is changed while a
// language is measured and restored after; g is not changed.
std::vector<Finding> CheckTextFit(Game& g, const std::vector<std::string>& langs = {});

// The texts a running game shows now (the spoken line, the open dialog, the status line, the top
// bar, the character panels and the end card, with the values of their variables), in Lang.
std::vector<Finding> CheckShownTexts(Game& g);

// The same for one game checked again and again (the explorer, in every state it reaches): what
// it finds of the game's widgets is kept until one is registered or replaced.
class ShownTextsChecker {
 public:
  ShownTextsChecker();
  ~ShownTextsChecker();
  std::vector<Finding> Check(Game& g);

 private:
  struct kept;
  std::unique_ptr<kept> k;
};

// For each text, how many characters of the built-in font its box holds in one line; 0 when it
// has no box of its own.
std::vector<int> BoxWidthChars(Game& g, const std::vector<GameText>& texts);

}  // namespace tolvane
