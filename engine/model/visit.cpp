/*
 * Supplies the fallback descriptions for actions and conditions that do not override Visit, and
 * the wording for the roles names play. Both fallbacks report a general kind and then declare
 * themselves opaque, so a visitor learns that something is there but gets no names, texts or
 * children from it.
 */
#include "engine/model/visit.h"

namespace tolvane {

// An action or condition the engine did not make: nothing is known about its insides.
void Action::Visit(ActionVisitor& v) const {
  v.Kind("action");
  v.Opaque();
}

void Condition::Visit(ActionVisitor& v) const {
  v.Kind("condition");
  v.Opaque();
}

const char* RefKindName(RefKind k) {
  switch (k) {
    case RefItemGiven:
      return "item given";
    case RefItemTaken:
      return "item taken away";
    case RefItemRead:
      return "item tested";
    case RefFlagSet:
      return "flag set";
    case RefFlagCleared:
      return "flag cleared";
    case RefFlagRead:
      return "flag read";
    case RefVarSet:
      return "variable set";
    case RefDialog:
      return "dialog";
    case RefNode:
      return "dialog node";
    case RefSpeaker:
      return "speaker";
    case RefCharacter:
      return "character";
    case RefScript:
      return "script";
    case RefScene:
      return "scene";
    case RefSound:
      return "sound";
    case RefVarRead:
      return "variable read";
    case RefSceneRead:
      return "scene tested";
  }
  // Reached only by a value outside the listed kinds; a new RefKind without its own case would
  // also end here.
  return "name";
}

}  // namespace tolvane
