#include "engine/scene/scene.h"

namespace tolvane {

HotspotPtr MakeHotspot(Hotspot h) {
  return std::make_shared<const Hotspot>(std::move(h));
}

ActionPtr Hotspot::handler(const std::string& verb) const {
  // The five named verbs answer with their own field even when it is empty.
  if (verb == "use") return OnUse;
  if (verb == "look") return OnLook;
  if (verb == "talk") return OnTalk;
  if (verb == "take") return OnTake;
  if (verb == "give") return OnGive;
  auto it = OnVerb.find(verb);
  return it == OnVerb.end() ? nullptr : it->second;
}

}  // namespace tolvane
