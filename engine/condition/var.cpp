#include <optional>

#include "engine/action/queue.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/conditions.h"

namespace tolvane {

namespace {

// A whole or fractional number as a double; none for any other kind.
std::optional<double> number(const Value& v) {
  if (const auto* i = std::get_if<long long>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  return std::nullopt;
}

// The characters of a string, or of a text in the current language; none for any other kind.
std::optional<std::string> characters(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* t = std::get_if<Text>(&v)) return t->String();
  return std::nullopt;
}

bool sameValue(const Value& a, const Value& b) {
  if (auto x = number(a)) {
    auto y = number(b);
    return y && *x == *y;
  }
  if (auto x = characters(a)) {
    auto y = characters(b);
    return y && *x == *y;
  }
  if (a.IsNil() || b.IsNil()) return a.IsNil() && b.IsNil();
  const auto* x = std::get_if<bool>(&a);
  const auto* y = std::get_if<bool>(&b);
  // Lists and objects (only a save decodes to them) equal nothing.
  return x && y && *x == *y;
}

}  // namespace

class varAtLeastCond : public Condition {
 public:
  varAtLeastCond(std::string name, double n) : name(std::move(name)), n(n) {}
  bool Eval(Ctx& ctx) const override {
    auto v = number(StateOf(*ctx.Game).Var(name));
    return v && *v >= n;
  }
  void Visit(ActionVisitor& v) const override {
    v.Kind("VarAtLeast");
    v.Name(RefVarRead, name);
  }

  std::string name;
  double n;
};

class varEqualsCond : public Condition {
 public:
  varEqualsCond(std::string name, Value value) : name(std::move(name)), value(std::move(value)) {}
  bool Eval(Ctx& ctx) const override { return sameValue(StateOf(*ctx.Game).Var(name), value); }
  void Visit(ActionVisitor& v) const override {
    v.Kind("VarEquals");
    v.Name(RefVarRead, name);
  }

  std::string name;
  Value value;
};

class visitedCond : public Condition {
 public:
  explicit visitedCond(std::string scene) : scene(std::move(scene)) {}
  bool Eval(Ctx& ctx) const override { return StateOf(*ctx.Game).Visited(scene) > 0; }
  void Visit(ActionVisitor& v) const override {
    v.Kind("Visited");
    v.Name(RefSceneRead, scene);
  }

  std::string scene;
};

ConditionPtr VarAtLeast(const std::string& name, double n) {
  return std::make_shared<varAtLeastCond>(name, n);
}

ConditionPtr VarEquals(const std::string& name, Value value) {
  return std::make_shared<varEqualsCond>(name, std::move(value));
}

ConditionPtr Visited(const std::string& scene) {
  return std::make_shared<visitedCond>(scene);
}

}  // namespace tolvane
