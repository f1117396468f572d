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
  return !cond || cond->Eval(ctx);
}

bool WidgetAwake(const Widget& w) {
  const auto* a = w.asAwake();
  return a && a->TicksDuringScript();
}

std::vector<WidgetPtr> orderedWidgets(const Manager<Widget>& m) {
  // Rebuilt on every pass: a widget registered at any time joins the next one.
  std::vector<std::pair<int, WidgetPtr>> keyed;
  keyed.reserve(m.order.size());
  for (const auto& name : m.order) {
    const WidgetPtr& w = m.items.at(name);
    keyed.emplace_back(LayerOf(*w), w);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<WidgetPtr> out;
  out.reserve(keyed.size());
  for (auto& [layer, w] : keyed) out.push_back(std::move(w));
  return out;
}

std::vector<WidgetPtr> reversedWidgets(const Manager<Widget>& m) {
  std::vector<WidgetPtr> out = orderedWidgets(m);
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace tolvane
