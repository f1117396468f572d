// The built-in actions that game behaviour is composed of.
#pragma once

#include <string>
#include <vector>

#include "engine/i18n/text.h"
#include "engine/model/action.h"
#include "engine/state/state.h"
#include "engine/util/geometry.h"

namespace tolvane {

ActionPtr Back();
ActionPtr ClearFlag(const std::string& name);
ActionPtr SetFlag(const std::string& name);
ActionPtr SetVar(const std::string& name, Value v);
ActionPtr Give(const std::string& item);
ActionPtr TakeAway(const std::string& item);
ActionPtr GoTo(const std::string& scene);
ActionPtr GotoNode(const std::string& node);
ActionPtr EndDialog();
ActionPtr RunDialog(const std::string& name);
// The default empty list lets If(cond, then) be called with no else branch.
ActionPtr If(ConditionPtr cond, ActionPtr then, const std::vector<ActionPtr>& els = {});
// Takes the else actions as loose arguments and hands them on as one list: If(c, a, b, d) calls
// the overload above with {b, d}. At least one else action is required, so the two-argument call
// still goes to that overload.
template <class... A>
ActionPtr If(ConditionPtr cond, ActionPtr then, ActionPtr e0, A... rest) {
  return If(std::move(cond), std::move(then), std::vector<ActionPtr>{std::move(e0), rest...});
}
ActionPtr PlaySound(const std::string& name);
ActionPtr RunScript(const std::string& name);
ActionPtr Say(const std::string& speaker, Text text);
ActionPtr Seq(const std::vector<ActionPtr>& actions);
// Seq(a, b) becomes Seq({a, b}), in the order written.
template <class... A>
ActionPtr Seq(ActionPtr a0, A... rest) {
  return Seq(std::vector<ActionPtr>{std::move(a0), rest...});
}
// The template above needs at least one action, so the empty sequence has its own overload.
inline ActionPtr Seq() {
  return Seq(std::vector<ActionPtr>{});
}
ActionPtr ShowEnd(Text text);
ActionPtr SaveSlot(int slot);
// then, when given, runs once the load has succeeded (a load drops whatever ran before it).
ActionPtr LoadSlot(int slot, ActionPtr then = nullptr);
ActionPtr Wait(double seconds);
ActionPtr Walk(const std::string& character, Point to);
ActionPtr Flash(Text text);

}  // namespace tolvane
