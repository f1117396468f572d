// Numbered save slots: the JSON save document, its writing and reading rules, and the listing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state/state.h"
#include "engine/state/time_stamp.h"
#include "engine/util/geometry.h"
#include "platform/sys/error.h"
#include "platform/sys/files.h"
#include "platform/sys/system.h"

namespace tolvane {

class Game;

inline constexpr int saveVersion = 2;

struct SlotInfo {
  int Slot = 0;
  bool Exists = false;
  std::string Scene;
  LocalTime SavedAt;
};

// The save document in memory. Name-keyed tables are ordered maps, so they are written sorted by
// key in byte order; empty tables and an empty item list are written as null.
struct savedChar {
  Point pos;
  Point target;
  bool moving = false;
};

struct savedInventory {
  std::vector<std::string> items;
  std::string selected;
};

struct savedState {
  std::map<std::string, bool> flags;
  std::map<std::string, Value> vars;
  std::map<std::string, int> visited;
  std::map<std::string, int> talked;
};

struct saveFile {
  int version = 0;
  std::string title;
  LocalTime savedAt;
  std::string currentScene;
  std::string previousScene;
  std::string selectedVerb;
  std::string activeTheme;
  std::map<std::string, savedChar> characters;
  savedInventory inventory;
  savedState state;
  // The game's Version when it was saved; "" for a game without one and for older saves.
  std::string gameVersion;
};

// The document of the game as it stands, stamped with the current local time.
saveFile buildSave(const Game& g);

// A save taken and encoded, ready to be written (on any thread: it holds no part of the game).
struct preparedSave {
  std::string dir, path, text;
};
// The game as it stands now, for writeSave. Game::Save is the two in a row.
Result<preparedSave> prepareSave(const Game& g, int slot);
std::optional<Error> writeSave(const preparedSave& s);
// Replaces the live game with the document; refuses an unknown scene or theme before changing
// anything.
std::optional<Error> applySave(Game& g, const saveFile& doc);

// The file's bytes. Fails for a number JSON cannot hold (NaN, infinities) and for variables
// nested deeper than a save file may be.
//
// Variables are written by kind: integers and floats as numbers, strings, booleans, an absent
// value as null, lists as arrays and objects as objects. A Text variable is written as the
// object {"T": [{"Lang": ..., "Text": ...}, ...]}, keeping every translation, and reads back as
// that Text; every other object reads back as a ValueMap.
Result<std::string> encodeSave(const saveFile& doc);
// Reads a document. Every malformed input (not JSON, truncated, wrong member types, nesting
// deeper than maxSaveDepth, numbers out of range, positions beyond maxSaveCoordinate) is an
// error; nothing is thrown.
Result<saveFile> decodeSave(std::string_view bytes);

// Depth of nested arrays and objects, the document's own levels included.
inline constexpr int maxSaveDepth = 256;

// The largest distance from the origin a saved position may have, in logical pixels: far beyond
// any scene, well inside what the drawing's integers hold.
inline constexpr double maxSaveCoordinate = 1e6;

}  // namespace tolvane
