#pragma once

#include "platform/color.h"
#include "platform/image.h"

namespace tolvane {

class Game;
struct runtimeChar;

void drawCharacter(Image& dst, Game& g, const runtimeChar& c);
void drawHumanoidPlaceholder(Image& dst, double x, double y, double w, double h, Color body);
void drawQuadrupedPlaceholder(Image& dst, double x, double y, double w, double h, Color body);

}  // namespace tolvane
