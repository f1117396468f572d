// The widget contract: layers, visibility gates, ticking during scripts, click covering.
//
// A widget draws into the screen image, Width x Height logical pixels from the top left, after
// the scene and its characters; lower layers first. Ticks run topmost first, and a widget that
// acts on a click or key consumes it (Input::ConsumeLeft, ClaimKey) so nothing below sees it.
// Register one with g.WidgetManager->Register(MakeWidget(VerbBar{...})); registering any widget
// replaces the whole default interface (default_ui.h), so a game that wants to change one part
// registers every part it wants.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/action.h"
#include "engine/model/visit.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

class Game;
struct Ctx;
template <class T>
class Manager;

struct UICtx {
  tolvane::Game* Game = nullptr;
  double DT = 1.0 / 60.0;
};

// What a player's click or key on a widget does, as far as a tool that plays the game without
// its interface (the explorer) can tell.
enum WidgetInput : int {
  InputVerbs,    // picks a verb, or applies one to a hotspot
  InputItems,    // selects a carried item, or looks at one
  InputChoices,  // moves an open dialog on and picks its choices
  InputKey,      // a key fires the action the widget holds
  InputOwn,      // clicks, keys or typed text whose effect only the widget knows
};

// Handed to Widget::Describe, which calls it back for what the widget takes, holds and shows.
// Each field is the record's own field name ("When", "Do"), for messages that point at it.
class WidgetVisitor {
 public:
  virtual ~WidgetVisitor() = default;

  virtual void Input(WidgetInput in) { (void)in; }
  virtual void Holds(std::string_view field, const ActionPtr& a) {
    (void)field;
    (void)a;
  }
  virtual void Holds(std::string_view field, const ConditionPtr& c) {
    (void)field;
    (void)c;
  }
  // A record the widget refers to by name.
  virtual void Name(std::string_view field, RefKind kind, const std::string& name) {
    (void)field;
    (void)kind;
    (void)name;
  }
  // A text the player sees.
  virtual void Words(std::string_view field, const Text& text) {
    (void)field;
    (void)text;
  }
  // A widget that does not describe itself: what it takes, holds and shows is unknown.
  virtual void Opaque() {}
};

class Gated;
class Layered;
class Awake;
class clickBlocker;

class Widget {
 public:
  virtual ~Widget() = default;
  // Once per frame, onto the screen image.
  virtual void Draw(Image& dst, UICtx& ctx) = 0;
  virtual std::string GetName() const = 0;
  // Once per update (only while no action runs, unless Awake): input, timers, game state.
  virtual void Tick(UICtx& ctx) = 0;
  // Its visibility gate if it is Gated, then nothing known (Opaque); a widget class of a game's
  // own that overrides this tells the content check and the explorer what it does.
  virtual void Describe(WidgetVisitor& v) const;

  // The optional capabilities below, or nullptr. A widget class of a game's own is asked with
  // dynamic_cast; WidgetOf answers directly, since every pass asks every widget.
  virtual const Gated* asGated() const;
  virtual const Layered* asLayered() const;
  virtual const Awake* asAwake() const;
  virtual const clickBlocker* asClickBlocker() const;
};

using WidgetPtr = std::shared_ptr<Widget>;

// Optional capabilities, detected with dynamic_cast.
class Gated {
 public:
  virtual ~Gated() = default;
  virtual ConditionPtr VisibleWhen() const = 0;
};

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

// Width and height in whole pixels.
struct Size {
  int W = 0;
  int H = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The engine's widgets are plain records (designated-initialiser friendly): Name, When, their
// settings, then their run-time state. WidgetOf<T> makes one registrable. It keeps the record as
// its base, so its fields stay reachable through the shared pointer, and it answers each optional
// interface from the record's method of the same name, or with the interface's default (layer
// LayerHUD, always visible, not awake, never covering) when the record has none. A record
// describes itself with Describe(WidgetVisitor&) const after its When gate is reported; one
// without that method is opaque, since nothing is known of what it does.
template <class T>
class WidgetOf final : public T,
                       public Widget,
                       public Gated,
                       public tolvane::Layered,
                       public tolvane::Awake,
                       public clickBlocker {
 public:
  explicit WidgetOf(T record) : T(std::move(record)) {}

  T& record() { return *this; }
  const T& record() const { return *this; }

  void Draw(Image& dst, UICtx& ctx) override { T::Draw(dst, ctx); }
  std::string GetName() const override { return T::Name; }
  void Tick(UICtx& ctx) override { T::Tick(ctx); }

  void Describe(WidgetVisitor& v) const override {
    v.Holds("When", VisibleWhen());
    if constexpr (requires(const T& t) { t.Describe(v); }) {
      T::Describe(v);
    } else {
      v.Opaque();
    }
  }

  ConditionPtr VisibleWhen() const override {
    if constexpr (requires(const T& t) { t.VisibleWhen(); }) {
      return T::VisibleWhen();
    } else {
      return nullptr;
    }
  }
  tolvane::Layer Layer() const override {
    if constexpr (requires(const T& t) { t.Layer(); }) {
      return T::Layer();
    } else {
      return LayerHUD;
    }
  }
  bool TicksDuringScript() const override {
    if constexpr (requires(const T& t) { t.TicksDuringScript(); }) {
      return T::TicksDuringScript();
    } else {
      return false;
    }
  }
  bool BlocksClickAt(Point p) const override {
    if constexpr (requires(const T& t, Point q) { t.BlocksClickAt(q); }) {
      return T::BlocksClickAt(p);
    } else {
      return false;
    }
  }

  const Gated* asGated() const override { return this; }
  const tolvane::Layered* asLayered() const override { return this; }
  const tolvane::Awake* asAwake() const override { return this; }
  // A record without the method never covers anything: no need to ask it point by point.
  const clickBlocker* asClickBlocker() const override {
    if constexpr (requires(const T& t, Point q) { t.BlocksClickAt(q); }) {
      return this;
    } else {
      return nullptr;
    }
  }
};

// Wraps a widget record for the widget registry:
// g.WidgetManager->Register(MakeWidget(VerbBar{...})).
template <class T>
std::shared_ptr<WidgetOf<T>> MakeWidget(T record) {
  return std::make_shared<WidgetOf<T>>(std::move(record));
}

Layer LayerOf(const Widget& w);
bool WidgetVisible(Ctx& ctx, const Widget& w);
bool WidgetAwake(const Widget& w);

// The widgets by layer (registration order within one), or the other way round. The list is
// the one of the call: a widget registered while it is walked joins the next one.
class widgetList {
 public:
  explicit widgetList(std::shared_ptr<const std::vector<WidgetPtr>> l) : list(std::move(l)) {}
  std::vector<WidgetPtr>::const_iterator begin() const { return list->begin(); }
  std::vector<WidgetPtr>::const_iterator end() const { return list->end(); }
  size_t size() const { return list->size(); }
  const WidgetPtr& operator[](size_t i) const { return (*list)[i]; }

 private:
  std::shared_ptr<const std::vector<WidgetPtr>> list;
};
widgetList orderedWidgets(const Manager<Widget>& m);
widgetList reversedWidgets(const Manager<Widget>& m);

// Drawing helpers shared by the widgets: a fill or outline in an absent colour paints nothing.
void fillRectIf(Image& dst, const Rectangle& r, const std::optional<Color>& c);
void strokeRectIf(Image& dst, const Rectangle& r, const std::optional<Color>& c);
void fillDiscIf(Image& dst, double cx, double cy, double r, const std::optional<Color>& c);

}  // namespace tolvane
