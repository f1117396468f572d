/*
 * An item is a plain record: its texts, an image name, one action for itself and one for each
 * hotspot name.
 */
#pragma once

#include <string>
#include <unordered_map>

#include "engine/action/def.h"
#include "engine/i18n/text.h"

namespace tolvane {

struct Item {
  std::string Name;
  std::string Sprite;
  Text Description;
  ActionPtr OnUseSelf;
  std::unordered_map<std::string, ActionPtr> OnUseWith;  // hotspot name -> action

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "item"; }
};

}  // namespace tolvane
