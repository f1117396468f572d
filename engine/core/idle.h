// When the game waits for the player: the notion shared by play scripts ("idle") and the explorer.
#pragma once

#include <string>

namespace tolvane {

class Game;

// Nothing runs that would change the game without the player: no change pending, nothing queued,
// no fade, nobody walking, no spoken line, no trigger about to fire, and the script slot empty or
// held only by a dialog that waits for the player (its choices offered, or a line waiting for its
// click).
bool IsIdle(const Game& g);

// Why the game is not idle, in a few words ("player is walking"); empty when it is idle.
std::string WhyBusy(const Game& g);

// A dialog shows a line that a left click moves past (the dialog box's own rule).
bool AwaitingLineClick(const Game& g);

// A dialog waits for one of its offered choices.
bool AwaitingChoice(const Game& g);

}  // namespace tolvane
