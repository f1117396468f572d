// Which pictures a scene shows and which scenes lie one step away, so that a scene's pictures are
// decoded before it is entered and let go once it is far behind.
#pragma once

#include <string>
#include <vector>

namespace tolvane {

class Game;

// The background, the props' pictures and the sprites of the characters placed in it.
std::vector<std::string> scenePictures(const Game& g, const std::string& scene);
// The scenes its exits lead to and those its actions go to, without itself.
std::vector<std::string> nextScenes(const Game& g, const std::string& scene);

// Starts decoding what the first frame shows: the current scene's (or stage's) pictures and the
// items carried.
void prefetchFirstFrame(Game& g);

// Where followScene is: the scene it last saw and for how many frames.
struct sceneFollow {
  std::string scene;
  int frames = 0;
};

// Frames a scene is shown before the scenes one step away start decoding: the entered scene's
// opening goes first, and no one leaves a scene sooner than this.
inline constexpr int kDecodeAheadAfterFrames = 30;

// Called after each frame. On entering a scene the pictures of every other scene, held from
// earlier visits, are let go, except those of the scenes one step away, which then start
// decoding once the scene has been shown for kDecodeAheadAfterFrames frames.
void followScene(Game& g, sceneFollow& f);

}  // namespace tolvane
