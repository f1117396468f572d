#include <functional>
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

// A test of one variable's value; kind names the constructor for the tools.
class varCond : public Condition {
 public:
  varCond(const char* kind, std::string name, std::function<bool(const Value&)> test)
      : kind(kind), name(std::move(name)), test(std::move(test)) {}
  bool Eval(Ctx& ctx) const override { return test(StateOf(*ctx.Game).Var(name)); }
  void Visit(ActionVisitor& v) const override {
    v.Kind(kind);
    v.Name(RefVarRead, name);
  }

  const char* kind;
  std::string name;
  std::function<bool(const Value&)> test;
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
  return std::make_shared<varCond>("VarAtLeast", name, [n](const Value& v) {
    auto x = number(v);
    return x && *x >= n;
  });
}

ConditionPtr VarEquals(const std::string& name, Value value) {
  return std::make_shared<varCond>("VarEquals", name, [value = std::move(value)](const Value& v) {
    return sameValue(v, value);
  });
}

ConditionPtr Visited(const std::string& scene) {
  return std::make_shared<visitedCond>(scene);
}

}  // namespace tolvane
