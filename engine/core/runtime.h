// The engine's run-time state of one game, owned by its Game: each part in the folder of its
// topic, gathered here so the world can be reset and restored in one place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/asset/manager.h"
#include "engine/asset/picture_cache.h"
#include "engine/character/cast.h"
#include "engine/character/draw.h"
#include "engine/dialog/runtime.h"
#include "engine/hud/hud.h"
#include "engine/scene/runtime.h"
#include "engine/script/slot.h"
#include "engine/stage/flow.h"
#include "engine/state/message_log.h"
#include "engine/state/settings.h"

namespace tolvane {

// Pictures decoded and figures baked for drawing; never part of the story.
struct DrawCaches {
  std::unique_ptr<loadedAssets> loaded;
  FigureCache figures;    // placeholder figures standing still
  PictureCache pictures;  // large pictures drawn small, standing still
  MirrorCache mirrors;    // frames drawn facing the other way
};

class Widget;

// The player's settings and the options screen. Only a game whose interface offers the options
// has them; the others run with the defaults, as they always did. Only the player's own window
// reads and writes the settings file: tests, recordings and the explorer start from the defaults.
struct PlayerOptions {
  Settings settings;
  bool offered = false;
  std::string path;                      // the settings file read at start; empty: the defaults
  bool store = false;                    // changes are written back to path
  std::shared_ptr<Widget> screen;        // the options screen, opened by an unclaimed Escape
  bool open = false;                     // while open it alone is ticked and the game's time stands
  int openings = 0;                      // times it was opened, for widgets that read out anew
  std::string hoverSaid;                 // the hover line last handed to the announcer
  std::string dialogSaid;                // the dialog line or choices last handed to it
  std::vector<std::string> languages;    // the game's, when it has more than one
  std::optional<bool> fullscreenWanted;  // for the window to carry out
  std::optional<bool> windowFullscreen;  // as the window last reported it
};

struct Runtime {
  StageFlow stage;
  ScriptSlot script;
  SceneRuntime scene;
  Cast cast;
  DialogRuntime dialogs;
  Hud hud;
  MessageLog log;
  DrawCaches draw;
  std::string activeTheme;
  PlayerOptions options;
};

}  // namespace tolvane
