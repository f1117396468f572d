// The one reset of a game's world and the one restore of a saved one: a world start, a load and
// the explorer's restored states all go through these.
#pragma once

namespace tolvane {

class Game;
struct saveFile;

// What a world start and a load both replace wholesale: the placed characters, the open dialog,
// the spoken line, the end card and the flash line. The caller installs the new story after it.
void ResetWorld(Game& g);

// Everything of a run that is not the story, for a game put back into a state from nothing:
// pending requests, the script slot and its queue, the fade, the message log and the hover line.
void ResetSession(Game& g);

}  // namespace tolvane
