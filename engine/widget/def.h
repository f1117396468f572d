// The widget contract: layers, visibility gates, ticking during scripts, click covering.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/action/def.h"
#include "engine/util/geometry.h"
#include "platform/image.h"

namespace tolvane {

class Game;
struct Ctx;
template <class T>
class Manager;

struct UICtx {
  // Must be set before a widget is drawn: Draw methods dereference it without a null check.
  tolvane::Game* Game = nullptr;
  double DT = 1.0 / 60.0;
};

// The optional capability classes below do not derive from Widget. Because Widget is polymorphic,
// dynamic_cast can cross from it to a capability that the same object also implements.
class Widget {
 public:
  virtual ~Widget() = default;
  virtual void Draw(Image& dst, UICtx& ctx) = 0;
  virtual std::string GetName() const = 0;
  virtual void Tick(UICtx& ctx) = 0;
};

using WidgetPtr = std::shared_ptr<Widget>;

// Optional capabilities, detected with dynamic_cast.
class Gated {
 public:
  virtual ~Gated() = default;
  virtual ConditionPtr VisibleWhen() const = 0;
};

// The steps of 100 leave room for a layer in between without renumbering the others.
enum Layer : int {
  LayerScene = 0,
  LayerPanel = 100,
  LayerHUD = 200,
  LayerSpeech = 300,
  LayerDialog = 400,
  LayerMenu = 500,
  LayerCurtain = 600,
  LayerCursor = 700,
};

class Layered {
 public:
  virtual ~Layered() = default;
  // The return type is qualified because the method's name hides the enum inside the class.
  virtual tolvane::Layer Layer() const = 0;
};

class Awake {
 public:
  virtual ~Awake() = default;
  virtual bool TicksDuringScript() const = 0;
};

class clickBlocker {
 public:
  virtual ~clickBlocker() = default;
  virtual bool BlocksClickAt(Point p) const = 0;
};

Layer LayerOf(const Widget& w);
bool WidgetVisible(Ctx& ctx, const Widget& w);
bool WidgetAwake(const Widget& w);
// The result holds its own shared pointers, so the listed widgets stay alive while a caller walks
// it.
std::vector<WidgetPtr> orderedWidgets(const Manager<Widget>& m);
std::vector<WidgetPtr> reversedWidgets(const Manager<Widget>& m);

}  // namespace tolvane
