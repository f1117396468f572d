// What an action or a condition holds and names, for tools that read content without running it
// (the content check, the explorer's report).
#pragma once

#include <string>
#include <string_view>

#include "engine/model/action.h"

namespace tolvane {

class Text;

// The roles a name plays in an action or a condition.
enum RefKind : int {
  RefItemGiven,    // Give
  RefItemTaken,    // TakeAway
  RefItemRead,     // HasItem
  RefFlagSet,      // SetFlag
  RefFlagCleared,  // ClearFlag
  RefFlagRead,     // Flag
  RefVarSet,       // SetVar
  RefDialog,       // RunDialog
  RefNode,         // GotoNode: a node of the dialog running at the time
  RefSpeaker,      // Say
  RefCharacter,    // Walk
  RefScript,       // RunScript
  RefScene,        // GoTo
  RefSound,        // PlaySound
  RefVarRead,      // VarAtLeast, VarEquals
  RefSceneRead,    // Visited
};

// The lower-case words used in messages: "item given", "flag read", ...
const char* RefKindName(RefKind k);

// Handed to Action::Visit and Condition::Visit, which call it back for what they hold, in their
// own order. The defaults walk the whole tree: Child visits the child, the rest ignore what they
// get, so a visitor overrides only what it wants.
class ActionVisitor {
 public:
  virtual ~ActionVisitor() = default;

  // First call of every Visit: the constructor that made it ("Give", "If", "Flag", "Custom").
  virtual void Kind(std::string_view kind) { (void)kind; }
  virtual void Name(RefKind kind, const std::string& name) {
    (void)kind;
    (void)name;
  }
  // A text the player sees (Say, Flash, ShowEnd).
  virtual void Words(const Text& text) { (void)text; }
  // Children, in the order they would run. If reports its condition, then its then-branch and
  // its else-branch, each possibly null, so a visitor can tell the two branches apart.
  virtual void Child(const ActionPtr& a) {
    if (a) a->Visit(*this);
  }
  virtual void Child(const ConditionPtr& c) {
    if (c) c->Visit(*this);
  }
  // Code the engine cannot see into (Custom, or an action or condition a game wrote itself):
  // what it holds and names is unknown.
  virtual void Opaque() {}
};

}  // namespace tolvane
