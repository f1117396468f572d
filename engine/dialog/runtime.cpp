#include "engine/dialog/runtime.h"

#include <algorithm>

#include "engine/action/builtin.h"
#include "engine/core/game.h"
#include "engine/core/log.h"

namespace tolvane {

std::string choiceKey(const DialogNode& node, int i) {
  return node.Name + ":" + std::to_string(i);
}

std::vector<int> offeredChoices(Game& g, const DialogNode& node) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(node.Choices.size()); ++i) {
    const DialogChoice& c = node.Choices[i];
    if (c.Show) {
      Ctx ctx = g.makeCtx();
      if (!c.Show->Eval(ctx)) continue;
    }
    if (c.Once && g.State.Talked(choiceKey(node, i)) != 0) continue;
    out.push_back(i);
  }
  return out;
}

void pickChoice(Game& g, int idx) {
  if (!g.dialog || idx < 0 || idx >= static_cast<int>(g.dialog->Node.Choices.size())) return;
  const DialogNode& node = g.dialog->Node;
  const DialogChoice& c = node.Choices[idx];
  if (c.Once) g.State.NoteTalked(choiceKey(node, idx));
  if (!c.Actions.empty()) g.queueChoice(Seq(c.Actions));
}

void Game::startDialog(const std::string& name) {
  const Dialog* d = DialogManager->Find(name);
  if (!d) {
    logf("startDialog: unknown %q", {name});
    return;
  }
  std::string start = d->Start;
  if (start.empty() && !d->Nodes.empty()) start = d->Nodes.front().Name;
  const DialogNode* node = d->Node(start);
  if (!node) return;
  runtimeDialog rd{*d, *node, 0, {}};
  activeDialog = name;
  dialog = std::move(rd);
}

void Game::gotoDialogNode(const std::string& name) {
  if (!dialog || activeDialog.empty()) return;
  const Dialog& d = DialogManager->MustRef(activeDialog);
  const DialogNode* node = d.Node(name);
  if (!node) {
    logf("gotoNode: unknown %q in %q", {name, activeDialog});
    return;
  }
  dialog->Node = *node;
  dialog->LineIdx = 0;
  dialog->ChoiceHits.clear();
}

void Game::endDialog() {
  activeDialog.clear();
  dialog.reset();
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
void Game::queueChoice(ActionPtr a) {
  if (!a) return;
  queueAction(a, "choice");
  prunePendingChoices();
  pendingChoices.push_back(a);
}

ActionPtr Game::takeQueuedChoice() {
  prunePendingChoices();
  for (auto q = queue.begin(); q != queue.end(); ++q) {
    auto p = std::find_if(pendingChoices.begin(), pendingChoices.end(),
                          [&](const std::weak_ptr<const Action>& w) { return w.lock() == *q; });
    if (p == pendingChoices.end()) continue;
    pendingChoices.erase(p);
    ActionPtr a = *q;
    queue.erase(q);
    return a;
  }
  return nullptr;
}

void Game::prunePendingChoices() {
  std::erase_if(pendingChoices, [&](const std::weak_ptr<const Action>& w) {
    ActionPtr a = w.lock();
    return !a || std::find(queue.begin(), queue.end(), a) == queue.end();
  });
}

}  // namespace tolvane
