/*
 * Finds out which optional abilities a widget has and keeps the widgets sorted by layer, forwards
 * and backwards. The casts give null for a missing ability, and the helpers turn that into a
 * default: HUD layer, visible, not ticking during scripts. Both list functions share one sorted
 * result cached in the manager's view.
 */
#include <algorithm>
#include <utility>

#include "engine/action/queue.h"
#include "engine/model/manager.h"
#include "engine/model/widget.h"

namespace tolvane {

const Gated* Widget::asGated() const {
  return dynamic_cast<const Gated*>(this);
}
const Layered* Widget::asLayered() const {
  return dynamic_cast<const Layered*>(this);
}
const Awake* Widget::asAwake() const {
  return dynamic_cast<const Awake*>(this);
}
const clickBlocker* Widget::asClickBlocker() const {
  return dynamic_cast<const clickBlocker*>(this);
}

void Widget::Describe(WidgetVisitor& v) const {
  if (const auto* gated = asGated()) v.Holds("When", gated->VisibleWhen());
  v.Opaque();
}

Layer LayerOf(const Widget& w) {
  if (const auto* l = w.asLayered()) return l->Layer();
  return LayerHUD;
}

bool WidgetVisible(Ctx& ctx, const Widget& w) {
  const auto* gated = w.asGated();
  if (!gated) return true;
  ConditionPtr cond = gated->VisibleWhen();
  // A gated widget without a condition counts as visible.
  return !cond || cond->Eval(ctx);
}

bool WidgetAwake(const Widget& w) {
  const auto* a = w.asAwake();
  return a && a->TicksDuringScript();
}

namespace {

// Both orders, and the layers they were sorted by: a widget whose layer moves makes them stale.
struct widgetOrder {
  // A rebuild makes new vectors and leaves these unchanged.
  std::shared_ptr<const std::vector<WidgetPtr>> forward, backward;
  std::vector<WidgetPtr> registered;  // in registration order
  std::vector<Layer> layers;          // of those
};

const widgetOrder& widgetOrderOf(const Manager<Widget>& m) {
  // The cast is unchecked, so only a widgetOrder may ever be stored in view.
  const auto* cached = static_cast<const widgetOrder*>(m.view.get());
  if (cached && m.viewGeneration == m.Generation() && cached->layers.size() == m.order.size()) {
    bool same = true;
    for (size_t i = 0; same && i < cached->layers.size(); ++i) {
      // Layers are asked for afresh, as one can change without the generation moving.
      same = LayerOf(*cached->registered[i]) == cached->layers[i];
    }
    if (same) return *cached;
  }
  auto built = std::make_shared<widgetOrder>();
  std::vector<std::pair<int, WidgetPtr>> keyed;
  keyed.reserve(m.order.size());
  for (const auto& name : m.order) {
    const WidgetPtr& w = m.items.at(name);
    built->registered.push_back(w);
    built->layers.push_back(LayerOf(*w));
    keyed.emplace_back(built->layers.back(), w);
  }
  // Stability keeps registration order within a layer: a, b, c on layers 2, 1, 2 become b, a, c.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<WidgetPtr> out;
  out.reserve(keyed.size());
  for (auto& [layer, w] : keyed) out.push_back(std::move(w));
  // Must come before forward, which moves out's contents away.
  built->backward = std::make_shared<const std::vector<WidgetPtr>>(out.rbegin(), out.rend());
  built->forward = std::make_shared<const std::vector<WidgetPtr>>(std::move(out));
  m.view = built;
  m.viewGeneration = m.Generation();
  // The reference holds until a later rebuild replaces view.
  return *built;
}

}  // namespace

widgetList orderedWidgets(const Manager<Widget>& m) {
  return widgetList(widgetOrderOf(m).forward);
}

widgetList reversedWidgets(const Manager<Widget>& m) {
  return widgetList(widgetOrderOf(m).backward);
}

}  // namespace tolvane
