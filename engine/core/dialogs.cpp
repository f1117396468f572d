#include <algorithm>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/script/actions.h"
#include "engine/util/log.h"

namespace tolvane {

std::string choiceKey(const DialogNode& node, int i) {
  return node.Name + ":" + std::to_string(i);
}

std::vector<int> offeredChoices(Game& g, const DialogNode& node) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(node.Choices.size()); ++i) {
    const DialogChoice& c = node.Choices[i];
    if (c.Show) {
      Ctx ctx = makeCtx(g);
      if (!c.Show->Eval(ctx)) continue;
    }
    if (c.Once && g.State.Talked(choiceKey(node, i)) != 0) continue;
    out.push_back(i);
  }
  return out;
}

void pickChoice(Game& g, int idx) {
  if (!g.rt().dialogs.open || idx < 0 ||
      idx >= static_cast<int>(g.rt().dialogs.open->Node.Choices.size()))
    return;
  const DialogNode& node = g.rt().dialogs.open->Node;
  const DialogChoice& c = node.Choices[idx];
  if (c.Once) g.State.NoteTalked(choiceKey(node, idx));
  if (!c.Actions.empty()) queueChoice(g, Seq(c.Actions));
}

void startDialog(Game& g, const std::string& name) {
  const Dialog* d = g.DialogManager->Find(name);
  if (!d) {
    logf("startDialog: unknown %q", {name});
    return;
  }
  std::string start = d->Start;
  if (start.empty() && !d->Nodes.empty()) start = d->Nodes.front().Name;
  const DialogNode* node = d->Node(start);
  if (!node) return;
  runtimeDialog rd{*d, *node, 0, {}};
  g.rt().dialogs.active = name;
  g.rt().dialogs.open = std::move(rd);
}

void gotoDialogNode(Game& g, const std::string& name) {
  if (!g.rt().dialogs.open || g.rt().dialogs.active.empty()) return;
  const Dialog& d = g.DialogManager->MustRef(g.rt().dialogs.active);
  const DialogNode* node = d.Node(name);
  if (!node) {
    logf("gotoNode: unknown %q in %q", {name, g.rt().dialogs.active});
    return;
  }
  g.rt().dialogs.open->Node = *node;
  g.rt().dialogs.open->LineIdx = 0;
  g.rt().dialogs.open->ChoiceHits.clear();
}

void endDialog(Game& g) {
  g.rt().dialogs.active.clear();
  g.rt().dialogs.open.reset();
}

// How a picked choice runs while RunDialog holds the script slot.
//
// The dialog box hands the choice's sequence to queueChoice, which queues it like any other
// action (label "choice") and also remembers it as a pending choice. Queued actions normally
// wait for a free slot, but the slot is held by the very RunDialog that waits for the choice to
// end the dialog. So RunDialog, on each tick, asks takeQueuedChoice for a pending choice, takes it
// out of the queue and runs it as its own inner runner, ticking it in the same update. GotoNode and
// EndDialog inside the choice therefore act while the dialog is on screen, and RunDialog finishes
// in the tick it finds the dialog closed. Nothing else is pulled out of the queue: other actions
// keep the one-at-a-time rule. A choice queued behind another action (a key binding that fires
// during scripts) is still taken, since that action could only start after the dialog ends.
//
// Entries are weak and are dropped as soon as their action is no longer queued (the queue was
// cleared by a restart or load, or pumpQueue started the choice because no dialog was waiting),
// so a stale entry can never claim another action.
void queueChoice(Game& g, const ActionPtr& a) {
  if (!a) return;
  queueAction(g, a, "choice");
  prunePendingChoices(g);
  g.rt().script.pendingChoices.push_back(a);
}

ActionPtr takeQueuedChoice(Game& g) {
  prunePendingChoices(g);
  for (auto q = g.rt().script.queue.begin(); q != g.rt().script.queue.end(); ++q) {
    auto p = std::find_if(g.rt().script.pendingChoices.begin(), g.rt().script.pendingChoices.end(),
                          [&](const std::weak_ptr<const Action>& w) { return w.lock() == *q; });
    if (p == g.rt().script.pendingChoices.end()) continue;
    g.rt().script.pendingChoices.erase(p);
    ActionPtr a = *q;
    g.rt().script.queue.erase(q);
    return a;
  }
  return nullptr;
}

void prunePendingChoices(Game& g) {
  std::erase_if(g.rt().script.pendingChoices, [&](const std::weak_ptr<const Action>& w) {
    ActionPtr a = w.lock();
    return !a || std::find(g.rt().script.queue.begin(), g.rt().script.queue.end(), a) ==
                     g.rt().script.queue.end();
  });
}

bool dialogActive(const Game& g) {
  return g.rt().dialogs.open.has_value();
}

}  // namespace tolvane
