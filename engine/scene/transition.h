// The scene fade: out to black, switch at the darkest moment, back in.
#pragma once

#include <functional>

namespace tolvane {

class Image;

struct transition {
  bool active = false;
  double t = 0;
  double duration = 0;
  bool out = false;
  std::function<void()> onMid;

  void start(std::function<void()> mid);
  void update(double dt);
  void draw(Image& dst, int w, int h) const;
  bool fadingOut() const { return active && out; }
};

}  // namespace tolvane
