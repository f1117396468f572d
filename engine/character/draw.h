#pragma once

#include <vector>

#include "platform/color.h"
#include "platform/image.h"

namespace tolvane {

class Game;
struct runtimeChar;

void drawCharacter(Image& dst, Game& g, const runtimeChar& c);
// The runtime characters of the current scene in drawing order: ascending feet height, ties in
// the map's order (a stable insertion sort).
std::vector<const runtimeChar*> sceneCharactersInDrawOrder(const Game& g);
// Draws those characters, the ones further down the screen in front.
void drawSceneCharacters(Image& dst, Game& g);
void drawHumanoidPlaceholder(Image& dst, double x, double y, double w, double h, Color body);
void drawQuadrupedPlaceholder(Image& dst, double x, double y, double w, double h, Color body);

}  // namespace tolvane
