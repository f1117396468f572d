#pragma once

#include <string>
#include <unordered_map>

#include "engine/i18n/phrase.h"
#include "engine/i18n/text.h"
#include "engine/model/action.h"

namespace tolvane {

// A thing the player can carry. Give, TakeAway and HasItem name it.
struct Item {
  std::string Name;  // what the inventory holds
  // An image asset, scaled into an inventory slot less a 1-pixel margin (20 x 20 in the default
  // interface's 22-pixel slots) and to 16 x 16 as the pointer while the item is held: draw it
  // square. Missing: a plain marker in the slot and the crosshair pointer.
  std::string Sprite;
  // The item's display name, and what the player says looking at it in the inventory.
  Text Description;
  // The forms the verbs' phrases ask for, as a hotspot's.
  tolvane::Forms Forms;
  // How holding it over something reads ("Tedd {item.acc} {target.ill}"); empty: the "use"
  // verb's PhraseWith.
  Text UsePhrase;
  ActionPtr OnUseSelf;  // carried for the game's own use; the engine never runs it
  // Looked at in the inventory, instead of the player saying Description.
  ActionPtr OnLook;
  // Hotspot name -> what using this item on it does, after the hotspot's own OnUseWith. An
  // exit's hotspot is "exit:" + its To. A key naming another item is what holding this one and
  // clicking that one in the inventory does; holding that one and clicking this one finds it too
  // when that item has no entry for this one.
  std::unordered_map<std::string, ActionPtr> OnUseWith;

  // --- Combining (optional). ---
  // Held and clicked on any other item in the inventory (or that one held and clicked on this),
  // when neither has an OnUseWith entry for the other.
  ActionPtr OnUseWithAny;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "item"; }
};

}  // namespace tolvane
