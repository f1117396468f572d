// The interface a game gets when it registers no widget of its own.
#pragma once

namespace tolvane {

class Game;

void RegisterDefaultUI(Game& g);

}  // namespace tolvane
