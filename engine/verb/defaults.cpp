/*
 * Fills the game's verb manager with four basic verbs. Their order sets the verb bar's button
 * order, and fields not named here keep their defaults.
 */
#include "engine/core/game.h"
#include "engine/verb/verb.h"

namespace tolvane {

void registerDefaultVerbs(Game& g) {
  g.VerbManager->Register({.Name = "look", .Label = {{"en", "Look at"}, {"hu", "Nézd"}}});
  g.VerbManager->Register({.Name = "use", .Label = {{"en", "Use"}, {"hu", "Használd"}}});
  g.VerbManager->Register({.Name = "talk", .Label = {{"en", "Talk to"}, {"hu", "Beszélj"}}});
  g.VerbManager->Register({.Name = "take", .Label = {{"en", "Take"}, {"hu", "Vedd fel"}}});
}

}  // namespace tolvane
