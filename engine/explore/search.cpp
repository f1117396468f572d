#include "engine/explore/search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/view.h"
#include "engine/explore/puzzles.h"
#include "engine/play/player.h"
#include "engine/util/format.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

// One move's outcome, as a worker found it.
struct stepResult {
  exploreMove move;
  settleEnd end = settleEnd::Idle;
  bool changed = false;
  std::string key;
  std::string scene, dialogNode, held;
  std::vector<std::string> facts;
  std::shared_ptr<const worldSnapshot> snapshot;  // when no script runs in the new state
  std::string endText;
};

struct expansion {
  std::vector<stepResult> steps;
  exploreSeen seen;
  long long updates = 0;
  std::optional<Error> error;
};

std::string dialogNodeOf(const Game& g) {
  const GameView v = View(g);
  if (!v.DialogOpen()) return "";
  return v.Dialog() + "/" + v.DialogNode();
}

std::string heldOf(const Game& g) {
  const GameView v = View(g);
  std::vector<std::string> items = v.Items(), flags;
  std::sort(items.begin(), items.end());
  for (const auto& [name, on] : v.State().flags) {
    if (on) flags.push_back(name);
  }
  std::sort(flags.begin(), flags.end());
  std::string out;
  for (const std::string& it : items) out += (out.empty() ? "" : " ") + it;
  if (!flags.empty()) out += out.empty() ? "" : " | ";
  for (size_t i = 0; i < flags.size(); ++i) out += (i ? " " : "") + flags[i];
  return out;
}

// A snapshot can be taken only then: a running or queued action cannot be captured.
bool nothingRuns(const Game& g) {
  const GameView v = View(g);
  return !v.ScriptRunning() && v.Queued() == 0;
}

class worker {
 public:
  explicit worker(std::unique_ptr<Game> g) : s(std::move(g)) {}

  std::optional<Error> Start() {
    if (auto err = s.Start()) return err;
    Game& g = s.game();
    opening = takeSnapshot(g);
    openingQueue = g.rt().script.queue;
    return std::nullopt;
  }

  // Puts the game into the node's state; false when replaying its moves went elsewhere.
  bool Enter(const exploreNode& n, exploreSeen& seen) {
    Game& g = s.game();
    if (n.base) {
      restoreSnapshot(g, *n.base);
    } else {
      restoreSnapshot(g, opening);
      g.rt().script.queue = openingQueue;
      if (s.Settle(seen) != settleEnd::Idle) return false;
    }
    for (const exploreMove& m : n.tail) {
      if (s.Apply(m, seen) && s.Settle(seen) != settleEnd::Idle) return false;
    }
    return stateKey(g) == n.key || n.key.empty();
  }

  expansion Expand(const exploreNode& n) {
    expansion out;
    const long long before = s.updates;
    if (!Enter(n, out.seen)) {
      out.error = Errorf("state %q could not be entered again", {n.key});
      return out;
    }
    Game& g = s.game();
    const std::vector<exploreMove> moves = s.Moves();
    bool dirty = false;
    for (const exploreMove& m : moves) {
      if (dirty && !Enter(n, out.seen)) {
        out.error = Errorf("state %q could not be entered again", {n.key});
        return out;
      }
      stepResult r;
      r.move = m;
      r.changed = s.Apply(m, out.seen);
      dirty = r.changed;
      if (r.changed) {
        r.end = s.Settle(out.seen);
        if (r.end == settleEnd::Idle || r.end == settleEnd::Stuck) {
          s.NoteState(out.seen);
          r.key = stateKey(g);
          r.scene = View(g).Scene();
          r.dialogNode = dialogNodeOf(g);
          r.held = heldOf(g);
          r.facts = StateFacts(g);
          if (r.end == settleEnd::Idle && nothingRuns(g)) {
            r.snapshot = std::make_shared<const worldSnapshot>(takeSnapshot(g));
          }
        } else if (r.end == settleEnd::Ended) {
          // What the winning move set counts as set, though no state follows it.
          s.NoteState(out.seen);
          r.endText = View(g).EndCard();
          r.facts = StateFacts(g);
        }
      }
      out.steps.push_back(std::move(r));
    }
    out.updates = s.updates - before;
    return out;
  }

  exploreSession s;
  worldSnapshot opening;
  std::vector<ActionPtr> openingQueue;
};

// Every state from which an ending (or a state left unexplored) can be reached is alive.
void markDead(exploreResult& r) {
  const size_t n = r.states.size();
  std::vector<std::vector<int>> into(n);
  std::vector<bool> alive(n, false);
  std::vector<int> todo;
  for (const exploreEdge& e : r.edges) {
    if (e.kind == edgeKind::State) {
      into[e.to].push_back(e.from);
    } else if (e.kind == edgeKind::Ending || e.kind == edgeKind::Unexplored) {
      if (!alive[e.from]) {
        alive[e.from] = true;
        todo.push_back(e.from);
      }
    }
  }
  while (!todo.empty()) {
    int s = todo.back();
    todo.pop_back();
    for (int p : into[s]) {
      if (!alive[p]) {
        alive[p] = true;
        todo.push_back(p);
      }
    }
  }
  r.dead.assign(n, false);
  for (size_t i = 0; i < n; ++i) r.dead[i] = !alive[i];
  for (size_t i = 0; i < n; ++i) {
    if (!r.dead[i]) continue;
    const int p = r.states[i].parent;
    if (p < 0 || !r.dead[p]) r.deadEnds.push_back(static_cast<int>(i));
  }
}

}  // namespace

std::vector<exploreMove> PathTo(const exploreResult& r, int state) {
  std::vector<exploreMove> path;
  for (int s = state; s >= 0 && r.states[s].parent >= 0; s = r.states[s].parent) {
    path.push_back(r.states[s].move);
  }
  return {path.rbegin(), path.rend()};
}

exploreResult Explore(const GameBuilder& build, const exploreOptions& opt) {
  const auto t0 = std::chrono::steady_clock::now();
  // The time a game reads is the play mode's, so every run explores alike (and the scripts replay
  // what was explored). The clock is per thread.
  FixedClock clock(DefaultPlayClock());
  exploreResult r;
  r.jobs = std::max(1, opt.jobs);
  const int maxStates = std::max(1, opt.maxStates);

  // Built and started one after the other: a game's builder need not be safe to run on several
  // threads at once.
  std::vector<std::unique_ptr<worker>> workers;
  for (int i = 0; i < r.jobs; ++i) {
    workers.push_back(std::make_unique<worker>(build()));
    workers.back()->s.maxUpdates = std::max(1, opt.settleLimit);
    if (auto err = workers.back()->Start()) {
      r.error = err;
      return r;
    }
  }

  std::unordered_map<std::string, int, stateKeyHash> index;
  {
    worker& w = *workers[0];
    exploreNode first;
    if (!w.Enter(first, r.seen)) {
      r.error = Errorf("the game never waits for the player after it starts", {});
      return r;
    }
    w.s.NoteState(r.seen);
    Game& g = w.s.game();
    first.key = stateKey(g);
    first.scene = View(g).Scene();
    first.dialogNode = dialogNodeOf(g);
    first.held = heldOf(g);
    first.facts = StateFacts(g);
    if (nothingRuns(g)) {
      first.base = std::make_shared<const worldSnapshot>(takeSnapshot(g));
    }
    index.emplace(first.key, 0);
    r.states.push_back(std::move(first));
  }

  std::vector<int> frontier{0};
  while (!frontier.empty() && !r.error) {
    std::vector<expansion> results(frontier.size());
    std::atomic<size_t> next{0};
    auto run = [&](worker& w) {
      FixedClock threadClock(DefaultPlayClock());
      for (size_t i = next++; i < frontier.size(); i = next++) {
        results[i] = w.Expand(r.states[frontier[i]]);
      }
    };
    if (r.jobs == 1 || frontier.size() == 1) {
      run(*workers[0]);
    } else {
      std::vector<std::thread> threads;
      const size_t n = std::min<size_t>(workers.size(), frontier.size());
      for (size_t j = 0; j < n; ++j) threads.emplace_back(run, std::ref(*workers[j]));
      for (auto& t : threads) t.join();
    }

    // Merged in frontier order, so the numbering is the same whatever the number of threads.
    std::vector<int> nextFrontier;
    for (size_t i = 0; i < frontier.size(); ++i) {
      expansion& x = results[i];
      const int from = frontier[i];
      r.seen.merge(x.seen);
      r.updates += x.updates;
      if (x.error) {
        r.error = x.error;
        break;
      }
      for (stepResult& st : x.steps) {
        ++r.moves;
        if (!st.changed) continue;
        exploreEdge e{.from = from, .move = st.move};
        if (st.end == settleEnd::Quit) {
          e.kind = edgeKind::Quit;
        } else if (st.end == settleEnd::Ended) {
          e.kind = edgeKind::Ending;
          int k = 0;
          while (k < static_cast<int>(r.endings.size()) && r.endings[k].text != st.endText) ++k;
          if (k == static_cast<int>(r.endings.size())) {
            r.endings.push_back({.text = st.endText, .from = from, .move = st.move});
          }
          ++r.endings[k].ways;
          e.to = k;
          e.endFacts = std::move(st.facts);
        } else {
          // A move that never gives control back is a state of its own, one per way into it.
          std::string key = st.end == settleEnd::Stuck
                                ? "stuck\n" + r.states[from].key + "\n" + st.move.Script()
                                : std::move(st.key);
          if (key == r.states[from].key) continue;
          auto it = index.find(key);
          if (it != index.end()) {
            e.to = it->second;
          } else if (static_cast<int>(r.states.size()) >= maxStates) {
            r.truncated = true;
            e.kind = edgeKind::Unexplored;
          } else {
            exploreNode n;
            n.key = key;
            n.parent = from;
            n.move = st.move;
            n.depth = r.states[from].depth + 1;
            n.scene = st.scene;
            n.dialogNode = st.dialogNode;
            n.held = std::move(st.held);
            n.facts = std::move(st.facts);
            n.stuck = st.end == settleEnd::Stuck;
            if (st.snapshot) {
              n.base = std::move(st.snapshot);
            } else {
              n.base = r.states[from].base;
              n.tail = r.states[from].tail;
              n.tail.push_back(st.move);
            }
            e.to = static_cast<int>(r.states.size());
            index.emplace(n.key, e.to);
            if (!n.stuck) nextFrontier.push_back(e.to);
            r.states.push_back(std::move(n));
          }
        }
        r.edges.push_back(std::move(e));
      }
    }
    // Expanded states are never entered again; their snapshots may go (a child may share one).
    for (int s : frontier) {
      r.states[s].base.reset();
      r.states[s].tail.clear();
    }
    frontier = std::move(nextFrontier);
  }

  markDead(r);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

}  // namespace tolvane
