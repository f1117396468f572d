// The scripting model: actions start runners, runners are ticked once per update.
#pragma once

#include <memory>

namespace tolvane {

struct Ctx;
class ActionVisitor;

enum Status : int {
  StatusRunning = 0,
  StatusDone = 1,
  StatusFailed = 2,
};

class Runner {
 public:
  virtual ~Runner() = default;
  virtual Status Tick(Ctx& ctx) = 0;
};

// Immutable and shareable: the same action is started again whenever its handler is used.
class Action {
 public:
  virtual ~Action() = default;
  virtual std::shared_ptr<Runner> Start() const = 0;
  // Reports what the action holds and names (engine/model/visit.h); opaque unless overridden.
  virtual void Visit(ActionVisitor& v) const;
};

class Condition {
 public:
  virtual ~Condition() = default;
  virtual bool Eval(Ctx& ctx) const = 0;
  // As Action::Visit.
  virtual void Visit(ActionVisitor& v) const;
};

using ActionPtr = std::shared_ptr<const Action>;  // may be null: nothing to do
using RunnerPtr = std::shared_ptr<Runner>;
using ConditionPtr = std::shared_ptr<const Condition>;  // may be null; meaning depends on use

}  // namespace tolvane
