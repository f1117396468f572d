#include "engine/explore/search.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/view.h"
#include "engine/explore/facts.h"
#include "engine/explore/puzzles.h"
#include "engine/explore/visited.h"
#include "engine/model/visit.h"
#include "engine/play/player.h"
#include "engine/util/format.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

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

// A copy can be taken only then: a running or queued action cannot be captured.
bool nothingRuns(const Game& g) {
  const GameView v = View(g);
  return !v.ScriptRunning() && v.Queued() == 0;
}

// A move that never gives control back is a state of its own, one per way into it.
fingerprint stuckPrint(const fingerprint& from, const std::string& script) {
  std::string k = "stuck\n";
  k.append(reinterpret_cast<const char*>(&from), sizeof from);
  k += script;
  return fingerprintOf(k);
}

// What a move's actions read and write of the story, as hashed flag names: known only for the
// plain kinds below (flags, items looked at, lines, waits, sounds), which change nothing but
// flags. Anything else makes the move one that commutes with nothing.
struct footprint {
  std::vector<uint64_t> reads, writes;  // sorted
};

bool disjoint(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) return false;
    (a[i] < b[j] ? i : j)++;
  }
  return true;
}

// Two plain moves commute when neither writes what the other reads or writes.
bool independent(const footprint& a, const footprint& b) {
  return disjoint(a.writes, b.reads) && disjoint(a.writes, b.writes) && disjoint(b.writes, a.reads);
}

class footprintVisitor : public ActionVisitor {
 public:
  void Kind(std::string_view k) override {
    static const std::string_view plain[] = {"Seq",  "If",    "SetFlag", "ClearFlag",
                                             "Flag", "Not",   "And",     "HasItem",
                                             "Say",  "Flash", "Wait",    "PlaySound"};
    known = known && std::find(std::begin(plain), std::end(plain), k) != std::end(plain);
  }
  void Name(RefKind kind, const std::string& name) override {
    if (kind == RefFlagSet || kind == RefFlagCleared) {
      f.writes.push_back(fnv1a64(name));
    } else if (kind == RefFlagRead) {
      f.reads.push_back(fnv1a64(name));
    } else if (kind != RefItemRead && kind != RefSpeaker && kind != RefSound) {
      known = false;
    }
  }
  void Opaque() override { known = false; }
  bool known = true;
  footprint f;
};

// A move that left its state as it was, and what it touches: it leaves every state reached from
// there by moves it commutes with as it was too, so it need not be tried in them.
struct sleepEntry {
  uint64_t move;  // hash of its script line
  const footprint* touches;
  friend bool operator==(const sleepEntry&, const sleepEntry&) = default;
};
using sleepList = std::vector<sleepEntry>;  // sorted by move

// One changing move's outcome, as a worker found it.
struct stepOut {
  int move = 0;        // the worker's own number of it
  bool named = false;  // the worker numbered it here: made holds it
  exploreMove made;
  settleEnd end = settleEnd::Idle;
  fingerprint fp;
  std::string endText;
  uint64_t facts = 0;  // under a stop condition: those that hold where the move settled
  std::shared_ptr<const sleepList> sleep;  // for the state it leads to, under --reduce
};

struct stateOut {
  std::vector<stepOut> steps;
  long long moves = 0, updates = 0;
};

class worker {
 public:
  worker(std::unique_ptr<Game> g, const exploreResult& r, const std::vector<uint64_t>* ambient)
      : s(std::move(g)), r(r), ambient(ambient) {}

  std::optional<Error> Start() {
    if (auto err = s.Start()) return err;
    if (r.start) {
      if (auto err = r.start(s.game())) return err;
    }
    takeResting(s.game(), opening);
    openingQueue = s.game().rt().script.queue;
    return std::nullopt;
  }

  // Puts the game into the state by replaying its way in from the deepest copy kept on it.
  // False when the replay went elsewhere.
  bool Enter(int id) {
    chain.clear();
    for (int at = id; at >= 0; at = r.states[at].parent) chain.push_back(at);
    std::reverse(chain.begin(), chain.end());
    size_t common = 0;
    while (common < kept && common < chain.size() && path[common].id == chain[common]) ++common;
    kept = common;
    while (kept > 0 && !path[kept - 1].copied) --kept;
    Game& g = s.game();
    if (kept == 0) {
      restoreResting(g, opening);
      g.rt().script.queue = openingQueue;
      if (s.Settle(seen) != settleEnd::Idle) return false;
      keep(chain[0]);
    } else {
      restoreResting(g, path[kept - 1].copy);
    }
    for (size_t j = kept; j < chain.size(); ++j) {
      const exploreNode& n = r.states[chain[j]];
      settleEnd end = settleEnd::Idle;
      if (s.Apply(Move(n.move), seen)) end = s.Settle(seen);
      if (n.stuck) return end == settleEnd::Stuck && j + 1 == chain.size();
      if (end != settleEnd::Idle) return false;
      keep(chain[j]);
    }
    return fingerprintOf(stateKey(g)) == r.states[id].fp;
  }

  // sleep: moves known to leave this state as it is (under --reduce), not tried.
  stateOut Expand(int id, const sleepList* sleep, std::optional<Error>& error) {
    stateOut out;
    if (!Enter(id)) {
      error = Errorf("state #%d could not be entered again", {id + 1});
      return out;
    }
    Game& g = s.game();
    const fingerprint self = r.states[id].fp;
    const std::vector<exploreMove> moves = s.Moves();
    sleepList idle;  // moves that left this state as it was
    std::vector<std::pair<size_t, const footprint*>> plainSteps;  // steps that commute with some
    bool dirty = false;
    for (const exploreMove& m : moves) {
      uint64_t moveHash = 0;
      if (ambient) {
        moveHash = fnv1a64(m.Script());
        if (sleep && std::binary_search(sleep->begin(), sleep->end(), sleepEntry{moveHash, nullptr},
                                        byMove)) {
          continue;
        }
      }
      if (dirty) {
        if (path[kept - 1].copied) {
          restoreResting(g, path[kept - 1].copy);
        } else if (!Enter(id)) {
          error = Errorf("state #%d could not be entered again", {id + 1});
          return out;
        }
      }
      ++out.moves;
      const long long before = s.updates;
      const size_t queued = g.rt().script.queue.size();
      dirty = s.Apply(m, seen);
      // An item on a hotspot without a handler asks the game's UseWithFail, which may look at
      // anything: what such a move does is known only where it was tried.
      const bool fixed = ambient && !(g.UseWithFail && !g.VerbManager->Has(m.what));
      if (!dirty) {
        if (fixed) idle.push_back({moveHash, &nothing});
        continue;
      }
      const footprint* touches = ambient ? footprintOfQueued(queued) : nullptr;
      stepOut st;
      st.end = s.Settle(seen);
      out.updates += s.updates - before;
      if (st.end == settleEnd::Idle || st.end == settleEnd::Stuck) {
        s.NoteState(seen);
        if (st.end == settleEnd::Idle) {
          st.fp = fingerprintOf(stateKey(g));
          if (st.fp == self) {
            if (touches && fixed) idle.push_back({moveHash, touches});
            continue;
          }
          if (touches && disjoint(touches->writes, *ambient)) {
            plainSteps.emplace_back(out.steps.size(), touches);
          }
        } else {
          st.fp = stuckPrint(self, m.Script());
        }
      } else if (st.end == settleEnd::Ended) {
        // What the winning move set counts as set, though no state follows it.
        s.NoteState(seen);
        st.endText = View(g).EndCard();
      }
      if (facts && (st.end == settleEnd::Idle || st.end == settleEnd::Ended))
        st.facts = (*facts)(g);
      st.move = ownNumber(m, st.named);
      if (st.named) st.made = m;
      out.steps.push_back(std::move(st));
    }
    if (!plainSteps.empty()) passOnSleep(sleep, idle, plainSteps, out);
    return out;
  }

  // The move of a number in the result's list. The list only grows between levels.
  const exploreMove& Move(int id) { return r.moveList[id]; }

  exploreSession s;
  exploreSeen seen;
  const std::function<uint64_t(const Game&)>* facts = nullptr;  // the stop condition's, if any

 private:
  // A move is known by its play-script line. The merge reads a worker's chunks in the order the
  // worker made them, so it meets each number first where the worker gave it.
  int ownNumber(const exploreMove& m, bool& fresh) {
    auto [it, isNew] = ownIndex.try_emplace(m.Script(), static_cast<int>(ownIndex.size()));
    fresh = isNew;
    return it->second;
  }

  static bool byMove(const sleepEntry& a, const sleepEntry& b) { return a.move < b.move; }

  // What the actions the move queued touch, when they are all of the plain kinds.
  const footprint* footprintOfQueued(size_t from) {
    const std::vector<ActionPtr>& q = s.game().rt().script.queue;
    const GameView view = View(s.game());
    // Only what it queued may change the game: no request, no choice, no dialog.
    if (q.size() == from || view.ChangePending() || view.Quitting() || view.DialogOpen() ||
        view.PickedChoices() != 0) {
      return nullptr;
    }
    // The content's actions never change: one visit each. The cache holds them, so no address is
    // reused for another while it is known; actions made afresh per move soon stop being cached.
    const bool one = q.size() == from + 1;
    if (one) {
      auto hit = byAction.find(q[from].get());
      if (hit != byAction.end()) return hit->second.second;
    }
    const footprint* found = visitQueued(from);
    if (one && byAction.size() < 4096) byAction.emplace(q[from].get(), std::pair{q[from], found});
    return found;
  }

  const footprint* visitQueued(size_t from) {
    const std::vector<ActionPtr>& q = s.game().rt().script.queue;
    footprintVisitor v;
    for (size_t i = from; i < q.size(); ++i) q[i]->Visit(v);
    if (!v.known) return nullptr;
    for (auto* l : {&v.f.reads, &v.f.writes}) {
      std::sort(l->begin(), l->end());
      l->erase(std::unique(l->begin(), l->end()), l->end());
    }
    std::string key;
    for (auto* l : {&v.f.reads, &v.f.writes}) {
      key.append(reinterpret_cast<const char*>(l->data()), l->size() * sizeof(uint64_t));
      key += '|';
    }
    auto [it, fresh] = footprints.try_emplace(std::move(key), nullptr);
    if (fresh) {
      // Kept for the whole search: other workers read them through the states' sleep lists.
      touched.push_back(std::move(v.f));
      it->second = &touched.back();
    }
    return it->second;
  }

  // The state a plain move leads to inherits the moves that left this state as it was (or were
  // not tried here for that reason) and commute with it.
  void passOnSleep(const sleepList* sleep, const sleepList& idle,
                   const std::vector<std::pair<size_t, const footprint*>>& plainSteps,
                   stateOut& out) {
    std::shared_ptr<const sleepList> last;
    for (const auto& [step, touches] : plainSteps) {
      sleepList z;
      for (const sleepList* from : {sleep, &idle}) {
        if (!from) continue;
        for (const sleepEntry& e : *from) {
          if (independent(*e.touches, *touches)) z.push_back(e);
        }
      }
      std::sort(z.begin(), z.end(), byMove);
      z.erase(std::unique(z.begin(), z.end(), [](auto& a, auto& b) { return a.move == b.move; }),
              z.end());
      if (!last || *last != z) last = std::make_shared<const sleepList>(std::move(z));
      out.steps[step].sleep = last;
    }
  }

  void keep(int id) {
    if (path.size() <= kept) path.resize(kept + 1);
    stop& at = path[kept++];
    at.id = id;
    at.copied = nothingRuns(s.game());
    if (at.copied) takeResting(s.game(), at.copy);
  }

  struct stop {
    int id = -1;
    bool copied = false;
    restingState copy;
  };

  const exploreResult& r;
  const std::vector<uint64_t>* ambient;  // flags read outside handlers, hashed; null: no --reduce
  footprint nothing;
  std::deque<footprint> touched;
  std::unordered_map<std::string, const footprint*> footprints;
  std::unordered_map<const Action*, std::pair<ActionPtr, const footprint*>> byAction;
  restingState opening;
  std::vector<ActionPtr> openingQueue;
  std::vector<stop> path;  // the way into the state last entered; only the first kept are valid
  size_t kept = 0;
  std::vector<int> chain;
  std::unordered_map<std::string, int> ownIndex;
};

// Every state from which an ending (or a state left unexplored) can be reached is alive. Sweeps
// from the last state to the first settle in a pass or two for a breadth-first numbering (a way
// forward mostly leads to later states) and need no list of the edges into each state; a graph
// that keeps changing after a few gets that list.
void markDead(exploreResult& r) {
  const size_t n = r.states.size();
  std::vector<bool> alive(n, false);
  auto leadsOn = [&](size_t s) {
    for (size_t i = r.edgeStart[s]; i < r.edgeStart[s + 1]; ++i) {
      const exploreEdge& e = r.edges[i];
      if (e.kind() == edgeKind::Ending || e.kind() == edgeKind::Unexplored) return true;
      if (e.kind() == edgeKind::State && alive[e.to]) return true;
    }
    return false;
  };
  bool changed = true;
  for (int pass = 0; changed && pass < 4; ++pass) {
    changed = false;
    for (size_t s = n; s-- > 0;) {
      if (!alive[s] && leadsOn(s)) alive[s] = changed = true;
    }
  }
  if (changed) {
    std::vector<size_t> intoStart(n + 1, 0);
    for (size_t i = 0; i < r.edges.size(); ++i) {
      if (r.edges[i].kind() == edgeKind::State) ++intoStart[r.edges[i].to + 1];
    }
    for (size_t i = 0; i < n; ++i) intoStart[i + 1] += intoStart[i];
    std::vector<int> into(intoStart[n]);
    std::vector<size_t> fill(intoStart.begin(), intoStart.end() - 1);
    std::vector<int> todo;
    for (size_t s = 0; s < n; ++s) {
      if (alive[s]) todo.push_back(static_cast<int>(s));
      for (size_t i = r.edgeStart[s]; i < r.edgeStart[s + 1]; ++i) {
        if (r.edges[i].kind() == edgeKind::State) into[fill[r.edges[i].to]++] = static_cast<int>(s);
      }
    }
    while (!todo.empty()) {
      int s = todo.back();
      todo.pop_back();
      for (size_t i = intoStart[s]; i < intoStart[s + 1]; ++i) {
        const int p = into[i];
        if (!alive[p]) {
          alive[p] = true;
          todo.push_back(p);
        }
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

size_t halfTheMachine() {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return size_t(1) << 30;
  return static_cast<size_t>(pages) * static_cast<size_t>(size) / 2;
}

// Builds the workers' games one after the other: a game's builder need not be safe to run on
// several threads at once.
std::optional<Error> startWorkers(const GameBuilder& build, const exploreResult& r, int n,
                                  int settleLimit, const std::vector<uint64_t>* ambient,
                                  std::vector<std::unique_ptr<worker>>& out) {
  for (int i = 0; i < n; ++i) {
    out.push_back(std::make_unique<worker>(build(), r, ambient));
    out.back()->s.maxUpdates = std::max(1, settleLimit);
    if (auto err = out.back()->Start()) return err;
  }
  return std::nullopt;
}

// Merges a level's expansions, in the frontier's order, into the result: what makes the numbering
// the same whatever the number of threads.
class merger {
 public:
  merger(exploreResult& r, visitedSet& seenStates, int maxStates, size_t workers,
         const exploreOptions& opt)
      : r(r), known(seenStates), maxStates(maxStates), numbers(workers), opt(opt) {}

  void Level(size_t firstNew) {
    levelStart = firstNew;
    fresh.clear();
    freshMoves.clear();
    freshSleep.clear();
  }

  void State(int from, const stateOut& x, size_t w) {
    if (r.stopped()) return;
    while (r.edgeStart.size() <= static_cast<size_t>(from)) r.edgeStart.push_back(r.edges.size());
    r.moves += x.moves;
    r.updates += x.updates;
    for (const stepOut& st : x.steps) {
      const int move = number(w, st);
      exploreEdge e{.move = static_cast<uint32_t>(move)};
      if (st.end == settleEnd::Quit) {
        e.kindBits = static_cast<uint32_t>(edgeKind::Quit);
      } else if (st.end == settleEnd::Ended) {
        e.kindBits = static_cast<uint32_t>(edgeKind::Ending);
        int k = 0;
        while (k < static_cast<int>(r.endings.size()) && r.endings[k].text != st.endText) ++k;
        if (k == static_cast<int>(r.endings.size())) {
          r.endings.push_back({.text = st.endText, .from = from, .move = move});
        }
        ++r.endings[k].ways;
        e.to = k;
        meet(st.facts, from, move);
      } else {
        const int id = known.Find(st.fp);
        if (id >= 0) {
          e.to = id;
        } else if (static_cast<int>(levelStart + fresh.size()) >= maxStates) {
          r.truncated = true;
          e.kindBits = static_cast<uint32_t>(edgeKind::Unexplored);
        } else {
          e.to = static_cast<int>(levelStart + fresh.size());
          const bool stuck = st.end == settleEnd::Stuck;
          fresh.push_back({.fp = st.fp, .parent = from, .move = e.move, .stuck = stuck});
          freshSleep.push_back(st.sleep);
          known.Add(st.fp, e.to);
          if (!stuck) meet(st.facts, e.to, -1);
        }
      }
      r.edges.push_back(e);
      if (r.stopped()) return;
    }
  }

  // The level's new states and moves join the result, which the workers only read meanwhile.
  std::vector<int> Finish(std::vector<std::shared_ptr<const sleepList>>& sleeps) {
    std::vector<int> next;
    sleeps.clear();
    for (size_t i = 0; i < fresh.size(); ++i) {
      if (fresh[i].stuck) continue;
      next.push_back(static_cast<int>(levelStart + i));
      sleeps.push_back(std::move(freshSleep[i]));
    }
    for (const exploreNode& n : fresh) r.states.push_back(n);
    r.moveList.insert(r.moveList.end(), freshMoves.begin(), freshMoves.end());
    return next;
  }

 private:
  int number(size_t w, const stepOut& st) {
    std::vector<int>& nums = numbers[w];
    if (!st.named) return nums[st.move];
    nums.resize(st.move + 1, -1);
    auto [it, isNew] = byScript.try_emplace(
        st.made.Script(), static_cast<int>(r.moveList.size() + freshMoves.size()));
    if (isNew) freshMoves.push_back(st.made);
    return nums[st.move] = it->second;
  }

  // Facts are noted where a state is found, so the first where all hold is the same whatever
  // the workers were.
  void meet(uint64_t facts, int state, int move) {
    if (!opt.facts) return;
    r.factsMet.insert(facts);
    if (facts == opt.wanted && !r.stopped()) {
      r.stopState = state;
      r.stopMove = move;
    }
  }

  exploreResult& r;
  visitedSet& known;
  int maxStates;
  size_t levelStart = 0;
  std::vector<exploreNode> fresh;
  std::vector<exploreMove> freshMoves;
  std::vector<std::shared_ptr<const sleepList>> freshSleep;
  std::unordered_map<std::string, int> byScript;
  std::vector<std::vector<int>> numbers;  // per worker: its own move numbers to the result's
  const exploreOptions& opt;
};

}  // namespace

int exploreResult::edgeFrom(size_t edge) const {
  size_t lo = 0, hi = states.size();  // the last state whose range starts at or before it
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    (edgeStart[mid] <= edge ? lo : hi) = mid;
  }
  return static_cast<int>(lo);
}

int exploreResult::depth(int state) const {
  int d = 0;
  for (int s = state; states[s].parent >= 0; s = states[s].parent) ++d;
  return d;
}

std::vector<exploreMove> PathTo(const exploreResult& r, int state) {
  std::vector<exploreMove> path;
  for (int s = state; s >= 0 && r.states[s].parent >= 0; s = r.states[s].parent) {
    path.push_back(r.moveList[r.states[s].move]);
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
  r.settleLimit = std::max(1, opt.settleLimit);
  r.start = opt.start;
  const int maxStates = std::max(1, opt.maxStates);

  // What a move may not write for the moves after it to be skipped: what the world reads on
  // its own, outside the handlers the moves run.
  std::vector<uint64_t> ambient;
  r.reduced = opt.reduce;
  std::vector<std::unique_ptr<worker>> workers;
  const std::vector<uint64_t>* reduce = opt.reduce ? &ambient : nullptr;
  if (auto err = startWorkers(build, r, 1, r.settleLimit, reduce, workers)) {
    r.error = err;
    return r;
  }
  if (opt.reduce) {
    for (const std::string& f : CollectFacts(workers[0]->s.game()).flagsReadElsewhere) {
      ambient.push_back(fnv1a64(f));
    }
    std::sort(ambient.begin(), ambient.end());
  }
  visitedSet known(opt.memoryBytes > 0 ? static_cast<size_t>(opt.memoryBytes) : halfTheMachine(),
                   opt.spillDir);
  {
    worker& w = *workers[0];
    Game& g = w.s.game();
    // The opening as a player sees it: the world start's queue run until the game waits.
    exploreSeen& seen = w.seen;
    if (w.s.Settle(seen) != settleEnd::Idle) {
      r.error = Errorf("the game never waits for the player after it starts", {});
      return r;
    }
    w.s.NoteState(seen);
    r.states.push_back({.fp = fingerprintOf(stateKey(g))});
    known.Add(r.states[0].fp, 0);
    if (opt.facts) {
      const uint64_t held = opt.facts(g);
      r.factsMet.insert(held);
      if (held == opt.wanted) r.stopState = 0;
    }
  }

  merger merge(r, known, maxStates, r.jobs, opt);
  std::vector<int> frontier{0};
  std::vector<std::shared_ptr<const sleepList>> sleeps(1);
  if (r.stopped()) frontier.clear();
  while (!frontier.empty() && !r.error && !r.stopped()) {
    merge.Level(r.states.size());
    // More games only once a level is wide enough to keep them busy: each costs a start.
    const size_t want = std::min<size_t>(r.jobs, std::max<size_t>(1, frontier.size() / 8));
    if (workers.size() < want) {
      if (auto err = startWorkers(build, r, static_cast<int>(want - workers.size()), r.settleLimit,
                                  reduce, workers)) {
        r.error = err;
        break;
      }
    }
    for (auto& w : workers) w->facts = opt.facts ? &opt.facts : nullptr;
    // Chunks small enough to keep every worker busy, large enough to be worth the hand-over.
    // They shrink with what is left of the level, so its last states are shared out too and no
    // worker is left alone at its end.
    std::vector<size_t> bounds{0};
    while (bounds.back() < frontier.size()) {
      const size_t left = frontier.size() - bounds.back();
      bounds.push_back(bounds.back() + std::clamp<size_t>(left / (workers.size() * 4), 1, 64));
    }
    const size_t chunks = bounds.size() - 1;
    struct chunkOut {
      std::vector<stateOut> states;
      std::optional<Error> error;
      size_t worker = 0;
      bool done = false;
    };
    std::vector<chunkOut> out(chunks);
    auto expand = [&](size_t c, size_t w) {
      chunkOut& co = out[c];
      co.worker = w;
      for (size_t i = bounds[c]; i < bounds[c + 1] && !co.error; ++i) {
        co.states.push_back(workers[w]->Expand(frontier[i], sleeps[i].get(), co.error));
      }
    };
    auto mergeChunk = [&](size_t c) {
      chunkOut& co = out[c];
      const size_t first = bounds[c];
      for (size_t i = 0; i < co.states.size(); ++i) {
        merge.State(frontier[first + i], co.states[i], co.worker);
      }
      if (co.error && !r.error) r.error = co.error;
    };

    if (workers.size() == 1 || chunks == 1) {
      for (size_t c = 0; c < chunks && !r.error && !r.stopped(); ++c) {
        expand(c, 0);
        mergeChunk(c);
        out[c].states = {};
      }
    } else {
      // The workers expand chunks in any order while this thread merges them in order, at most
      // a window ahead so the results waiting stay few.
      std::mutex mu;
      std::condition_variable ready, merged;
      std::atomic<size_t> next{0};
      size_t mergedUpTo = 0, awaited = chunks;  // the chunk this thread waits for, if any
      int blocked = 0;                          // workers waiting for the window to move
      std::atomic<bool> stop{false};
      const size_t window = workers.size() * 16;
      // A worker frees what it allocated: a free from another thread goes through the lock of
      // the allocating thread's arena.
      std::vector<std::vector<std::vector<stateOut>>> mergedOut(workers.size());
      auto run = [&](size_t w) {
        FixedClock threadClock(DefaultPlayClock());
        std::vector<std::vector<stateOut>> done;
        for (size_t c = next++; c < chunks; c = next++) {
          done.clear();
          {
            std::unique_lock<std::mutex> lock(mu);
            done.swap(mergedOut[w]);
            if (!stop && c >= mergedUpTo + window) {
              ++blocked;
              merged.wait(lock, [&] { return stop || c < mergedUpTo + window; });
              --blocked;
            }
          }
          if (stop) return;
          expand(c, w);
          bool wake = false;
          {
            std::lock_guard<std::mutex> lock(mu);
            out[c].done = true;
            wake = awaited == c;
          }
          if (wake) ready.notify_one();
        }
      };
      std::vector<std::thread> threads;
      for (size_t w = 0; w < std::min(workers.size(), chunks); ++w) threads.emplace_back(run, w);
      for (size_t c = 0; c < chunks; ++c) {
        {
          std::unique_lock<std::mutex> lock(mu);
          awaited = c;
          ready.wait(lock, [&] { return out[c].done; });
          awaited = chunks;
        }
        mergeChunk(c);
        bool wake = false;
        {
          std::lock_guard<std::mutex> lock(mu);
          mergedOut[out[c].worker].push_back(std::move(out[c].states));
          mergedUpTo = c + 1;
          if (r.error || r.stopped()) stop = true;
          wake = blocked > 0 || stop;
        }
        if (wake) merged.notify_all();
        if (r.error || r.stopped()) break;
      }
      {
        std::lock_guard<std::mutex> lock(mu);
        stop = true;
      }
      merged.notify_all();
      for (auto& t : threads) t.join();
    }
    if (known.error && !r.error) r.error = known.error;
    frontier = merge.Finish(sleeps);
  }
  while (r.edgeStart.size() <= r.states.size()) r.edgeStart.push_back(r.edges.size());
  for (const auto& w : workers) r.seen.merge(w->seen);
  r.spills = known.Spills();
  r.keptBytes = r.states.bytes() + r.edges.bytes() + r.edgeStart.bytes() + known.MemoryBytes();

  markDead(r);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

std::optional<Error> ForEachState(
    const GameBuilder& build, const exploreResult& r,
    const std::function<std::optional<Error>(int, const Game&)>& each) {
  FixedClock clock(DefaultPlayClock());
  std::vector<std::unique_ptr<worker>> one;
  if (auto err = startWorkers(build, r, 1, r.settleLimit, nullptr, one)) return err;
  worker& w = *one[0];
  for (size_t s = 0; s < r.states.size(); ++s) {
    const int id = static_cast<int>(s);
    if (!w.Enter(id)) return Errorf("state #%d could not be entered again", {id + 1});
    if (auto err = each(id, w.s.game())) return err;
  }
  return std::nullopt;
}

Result<std::vector<std::vector<std::string>>> EndingFacts(const GameBuilder& build,
                                                          const exploreResult& r) {
  FixedClock clock(DefaultPlayClock());
  std::vector<std::unique_ptr<worker>> one;
  if (auto err = startWorkers(build, r, 1, r.settleLimit, nullptr, one)) return *err;
  worker& w = *one[0];
  std::vector<std::vector<std::string>> out;
  exploreSeen seen;
  for (size_t e = 0; e < r.edges.size(); ++e) {
    if (r.edges[e].kind() != edgeKind::Ending) continue;
    const int from = r.edgeFrom(e);
    if (!w.Enter(from)) return Errorf("state #%d could not be entered again", {from + 1});
    w.s.Apply(r.moveList[r.edges[e].move], seen);
    w.s.Settle(seen);
    out.push_back(StateFacts(w.s.game()));
  }
  return out;
}

Result<std::vector<exploreDetail>> DescribeStates(const GameBuilder& build,
                                                  const exploreResult& r) {
  std::vector<exploreDetail> out(r.states.size());
  auto err = ForEachState(build, r, [&](int s, const Game& g) -> std::optional<Error> {
    out[s] = {.key = stateKey(g),
              .scene = View(g).Scene(),
              .dialogNode = dialogNodeOf(g),
              .held = heldOf(g),
              .facts = StateFacts(g)};
    return std::nullopt;
  });
  if (err) return *err;
  return out;
}

}  // namespace tolvane
