/*
 * Draws two Graphviz pictures from the states, edges and endings an exploration leaves behind.
 * BuildPuzzleChart compares the facts on both sides of each move to find milestones, works out by
 * a fixed point which come before which, merges those that coincide and drops implied orders;
 * PuzzleDot writes the result as text. StateGraphDot works on the states themselves, one node each
 * or merged by scene and facts. States, milestones, groups and endings are referred to by index,
 * and the edges of state s lie from edgeStart[s] up to edgeStart[s + 1], so details must keep the
 * order of the states.
 */
#include "engine/explore/puzzles.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/view.h"
#include "engine/explore/search.h"

namespace tolvane {

std::string dotEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    // A backslash in the text is doubled, so callers who want a line break must pass a real
    // newline character and not the two characters of an escape.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

std::vector<std::string> StateFacts(const Game& g) {
  const GameView v = View(g);
  std::vector<std::string> out;
  // A flag that was set and then cleared is left out, just like one that was never set.
  for (const auto& [name, on] : v.State().flags) {
    if (on) out.push_back("flag:" + name);
  }
  for (const std::string& it : v.Items()) out.push_back("item:" + it);
  for (const auto& [name, n] : v.State().visited) {
    if (n != 0) out.push_back("scene:" + name);
  }
  // The current scene may be in the visited list already. The unique step below removes the
  // double, and it needs the sort before it, as equal entries must be neighbours.
  if (!v.Scene().empty()) out.push_back("scene:" + v.Scene());
  if (v.DialogOpen()) out.push_back("node:" + v.Dialog() + "/" + v.DialogNode());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {

// The milestones a move from facts a to facts b achieves.
std::vector<std::string> achieved(const std::vector<std::string>& a,
                                  const std::vector<std::string>& b) {
  // set_difference needs both lists sorted by the same order. From {item:key} to {flag:open} the
  // gained list is flag:open and the lost one item:key, so the result is flag:open, used:key.
  std::vector<std::string> gained, lost, out;
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(gained));
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(lost));
  for (const std::string& f : gained) out.push_back(f);
  // An item gone is used up (or given away); a flag cleared or a dialog left is no milestone.
  for (const std::string& f : lost) {
    if (f.rfind("item:", 0) == 0) out.push_back("used:" + f.substr(5));
  }
  return out;
}

std::string describe(const std::string& m) {
  const size_t colon = m.find(':');
  const std::string kind = m.substr(0, colon), name = m.substr(colon + 1);
  if (kind == "flag") return name + " set";
  if (kind == "item") return "got " + name;
  if (kind == "used") return name + " used up";
  if (kind == "scene") return "entered " + name;
  if (kind == "node") return "dialog " + name;
  return m;
}

// The letter keeps the kinds of node apart in one graph: state 0 is s0, group 0 is g0 and ending 0
// is e0.
std::string nodeName(char kind, int i) {
  std::string s(1, kind);
  s += std::to_string(i);
  return s;
}

using bits = std::vector<bool>;

// The intersection of two milestone sets. Both must have the same length, since b is read up to
// the size of a.
bits both(const bits& a, const bits& b) {
  bits out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] && b[i];
  return out;
}

}  // namespace

puzzleChart BuildPuzzleChart(const exploreResult& r, const std::vector<exploreDetail>& details,
                             const std::vector<std::vector<std::string>>& endFacts) {
  puzzleChart c;
  const int n = static_cast<int>(r.states.size());
  // Without an ending there is no winning route to chart. The size test matters because details is
  // indexed by state number from here on.
  if (n == 0 || r.endings.empty() || details.size() != r.states.size()) return c;
  // The range test comes first, so that a negative target never indexes r.dead.
  auto live = [&](int s) { return s >= 0 && s < n && !r.dead[s]; };

  // Every move of a winning route, with what it achieves.
  std::map<std::string, int> index;
  std::vector<std::string> names;
  struct step {
    int from, to;
    std::vector<int> got;
  };
  std::vector<step> steps;
  std::vector<std::pair<int, int>> endingSteps;  // index into steps, ending
  static const std::vector<std::string> none;
  size_t endingEdge = 0;
  for (int from = 0; from < n; ++from) {
    for (size_t i = r.edgeStart[from]; i < r.edgeStart[from + 1]; ++i) {
      const exploreEdge& e = r.edges[i];
      const bool ending = e.kind() == edgeKind::Ending;
      const std::vector<std::string>* end = nullptr;
      if (ending) {
        end = endingEdge < endFacts.size() ? &endFacts[endingEdge] : &details[from].facts;
        // Counted for each ending edge, even one skipped just below: endFacts follows the ending
        // edges in their order, and a missed count would shift all later entries by one.
        ++endingEdge;
      }
      if (!live(from)) continue;
      if (!ending && (e.kind() != edgeKind::State || !live(e.to))) continue;
      // The winning move achieves its milestones too, though no state follows it.
      if (ending) endingSteps.emplace_back(static_cast<int>(steps.size()), e.to);
      // An ending has no state to go to. The -1 keeps the step out of the incoming lists below, so
      // it takes no part in the fixed point.
      step st{from, ending ? -1 : e.to, {}};
      const std::vector<std::string>& to = ending ? *end : details[e.to].facts;
      for (const std::string& m : achieved(details[from].facts, to)) {
        // A milestone gets its number the first time a move achieves it. That number is its
        // position in names and its bit in each set below.
        auto [it, fresh] = index.try_emplace(m, static_cast<int>(names.size()));
        if (fresh) names.push_back(m);
        st.got.push_back(it->second);
      }
      steps.push_back(std::move(st));
    }
  }
  const size_t m = names.size();

  // had[s]: the milestones every route from the start to s has achieved (a fixed point from
  // "everything", as for dominators).
  std::vector<bits> had(n, bits(m, true));
  // Nothing has happened at the start. The loop below begins at state 1 so that this stays true
  // even if moves lead back to state 0.
  had[0] = bits(m, false);
  std::vector<std::vector<int>> into(n);
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].to >= 0) into[steps[i].to].push_back(static_cast<int>(i));
  }
  auto after = [&](const step& st) {
    // What has happened once the step is done: all that is certain at its origin, plus what the
    // step itself achieves.
    bits b = had[st.from];
    for (int g : st.got) b[g] = true;
    return b;
  };
  // Each pass intersects what the incoming moves guarantee. If one way into a state has {key,
  // lamp} behind it and another only {key}, the state keeps {key}. Bits only ever go from true to
  // false, so the loop must end; it repeats because a change in one state can reach states already
  // visited in this pass.
  for (bool changed = true; changed;) {
    changed = false;
    for (int s = 1; s < n; ++s) {
      // A state that no kept move enters keeps all its bits set, which changes nothing in the
      // intersections of the states after it.
      if (!live(s) || into[s].empty()) continue;
      bits x(m, true);
      for (int i : into[s]) x = both(x, after(steps[i]));
      if (x != had[s]) {
        had[s] = std::move(x);
        changed = true;
      }
    }
  }

  // What each milestone and each ending always comes after, and where each milestone happens.
  std::vector<bits> needs(m, bits(m, true));
  std::vector<std::vector<int>> where(m);
  for (size_t i = 0; i < steps.size(); ++i) {
    for (int g : steps[i].got) {
      // The state before the move is used, so milestones of the same move do not count as coming
      // earlier.
      needs[g] = both(needs[g], had[steps[i].from]);
      where[g].push_back(static_cast<int>(i));
    }
  }
  std::vector<bits> endNeeds(r.endings.size(), bits(m, true));
  bits required(m, true);
  for (const auto& [i, ending] : endingSteps) {
    // Includes what the winning move itself achieves, which the state before it does not show.
    const bits done = after(steps[i]);
    endNeeds[ending] = both(endNeeds[ending], done);
    // If one winning move comes after {key, lamp} and another after {key}, only key stays required
    // and lamp becomes optional.
    required = both(required, done);
  }

  // Milestones that always happen on the same moves are one.
  std::vector<int> group(m, -1);
  std::vector<std::vector<int>> members;
  // The lists in where were filled in step order, so equal sets of moves are equal vectors. If
  // getting the key and setting key_taken both happen on steps 4 and 9 and nowhere else, they
  // share a group. Groups are numbered by their earliest milestone.
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = 0; j < i && group[i] < 0; ++j) {
      if (where[j] == where[i]) group[i] = group[j];
    }
    if (group[i] < 0) {
      group[i] = static_cast<int>(members.size());
      members.emplace_back();
    }
    members[group[i]].push_back(static_cast<int>(i));
  }
  for (const std::vector<int>& g : members) {
    std::vector<std::string> labels;
    labels.reserve(g.size());
    for (int i : g) labels.push_back(describe(names[i]));
    std::string label;
    for (size_t k = 0; k < labels.size(); ++k) label += (k ? "\n" : "") + labels[k];
    // The first member can speak for its group here and below: milestones that happen on the same
    // moves have the same bits in each set.
    c.milestones.push_back({label, !required[g.front()]});
  }
  const int k = static_cast<int>(members.size());
  // Group a before group b when b's first member needs a's first member.
  std::vector<std::vector<bool>> order(k, std::vector<bool>(k, false));
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b < k; ++b) {
      if (a != b) order[a][b] = needs[members[b].front()][members[a].front()];
    }
  }
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b < k; ++b) {
      if (!order[a][b]) continue;
      // With key before door, door before cellar and key before cellar, the last is implied by the
      // other two and is not drawn. order itself stays whole while this runs, or the outcome would
      // depend on which pair was dropped first.
      bool implied = false;
      for (int x = 0; x < k && !implied; ++x)
        implied = x != a && x != b && order[a][x] && order[x][b];
      if (!implied) c.before.emplace_back(a, b);
    }
  }
  for (size_t e = 0; e < r.endings.size(); ++e) {
    c.endings.push_back(r.endings[e].text);
    for (int a = 0; a < k; ++a) {
      if (!endNeeds[e][members[a].front()]) continue;
      bool implied = false;
      for (int x = 0; x < k && !implied; ++x) {
        // A milestone gets no arrow to the ending if a later one that the ending also needs comes
        // after it. Only the last of each chain is joined to the end card.
        implied = x != a && order[a][x] && endNeeds[e][members[x].front()];
      }
      if (!implied) c.beforeEnding.emplace_back(a, static_cast<int>(e));
    }
  }
  return c;
}

std::string PuzzleDot(const puzzleChart& c, const std::string& title) {
  std::ostringstream dot;
  dot << "digraph puzzles {\n  rankdir=TB;\n"
      << kGraphBounds << "  labelloc=t;\n  label=\"" << dotEscape(title + ": puzzle chart")
      << "\";\n"
      << "  node [shape=box, style=\"rounded,filled\", fillcolor=white, fontsize=11];\n"
      << "  start [label=\"start\", shape=oval, penwidth=2];\n";
  std::vector<bool> hasBefore(c.milestones.size(), false), hasAfter(c.milestones.size(), false);
  for (const auto& [a, b] : c.before) {
    hasBefore[b] = true;
    hasAfter[a] = true;
  }
  for (const auto& [a, e] : c.beforeEnding) hasAfter[a] = true;
  for (size_t i = 0; i < c.milestones.size(); ++i) {
    const puzzleMilestone& p = c.milestones[i];
    // The optional mark is added before escaping, so its line break is turned into the Graphviz
    // form together with those of the label.
    dot << "  m" << i << " [label=\"" << dotEscape(p.label + (p.optional ? "\n(optional)" : ""))
        << "\"" << (p.optional ? ", style=\"rounded,dashed\", fontcolor=\"#555555\"" : "")
        << "];\n";
  }
  for (size_t e = 0; e < c.endings.size(); ++e) {
    dot << "  end" << e << " [label=\"" << dotEscape("ending: " + c.endings[e])
        << "\", shape=doubleoctagon, fillcolor=\"#93c47d\"];\n";
  }
  // Milestones that nothing precedes hang from the start, so none is left without an incoming
  // arrow.
  for (size_t i = 0; i < c.milestones.size(); ++i) {
    if (!hasBefore[i]) dot << "  start -> m" << i << ";\n";
  }
  for (const auto& [a, b] : c.before) {
    dot << "  m" << a << " -> m" << b
        << (c.milestones[a].optional || c.milestones[b].optional ? " [style=dashed]" : "") << ";\n";
  }
  for (const auto& [a, e] : c.beforeEnding) dot << "  m" << a << " -> end" << e << ";\n";
  // An ending that needs nothing comes straight from the start.
  for (size_t e = 0; e < c.endings.size(); ++e) {
    bool any = false;
    for (const auto& [a, f] : c.beforeEnding) any = any || f == static_cast<int>(e);
    if (!any) dot << "  start -> end" << e << ";\n";
  }
  dot << "}\n";
  return dot.str();
}

std::string StateGraphDot(const exploreResult& r, const std::vector<exploreDetail>& details,
                          const std::string& title, bool full,
                          const std::function<std::string(int)>& stateName) {
  // Merged: one node per scene and set of achievements (dialog nodes left out: talking is one
  // place of the story).
  std::map<std::string, int> groupOf;
  std::vector<int> group(r.states.size());
  std::vector<std::vector<int>> members;
  for (size_t s = 0; s < r.states.size(); ++s) {
    // With full the key is the state's own number, so each state is a group of its own and the
    // group number equals the state number.
    std::string key = std::to_string(s);
    if (!full) {
      key = details[s].scene + "\n";
      for (const std::string& f : details[s].facts) {
        // The facts are sorted, so equal sets give equal keys. Two cellar states that both hold
        // item:key and differ only in the open dialog node end up in the same group.
        if (f.rfind("node:", 0) != 0) key += f + " ";
      }
    }
    auto [it, fresh] = groupOf.try_emplace(key, static_cast<int>(members.size()));
    if (fresh) members.emplace_back();
    group[s] = it->second;
    members[it->second].push_back(static_cast<int>(s));
  }
  const char prefix = full ? 's' : 'g';
  std::ostringstream dot;
  dot << "digraph story {\n  rankdir=LR;\n" << kGraphBounds;
  if (!full) {
    dot << "  labelloc=t;\n  label=\""
        << dotEscape(title + ": states merged by scene and achievements") << "\";\n";
  }
  dot << "  node [shape=box, style=\"rounded,filled\", fillcolor=white, fontsize=10];\n"
      << "  edge [fontsize=8];\n";
  for (size_t gi = 0; gi < members.size(); ++gi) {
    const std::vector<int>& ms = members[gi];
    // The scene is part of the merged key, so the first member's scene is that of the whole group.
    const exploreDetail& first = details[ms.front()];
    bool allDead = true, anyDead = false, allStuck = true;
    for (int s : ms) {
      allDead = allDead && r.dead[s];
      anyDead = anyDead || r.dead[s];
      allStuck = allStuck && r.states[s].stuck != 0;
    }
    std::string label = full ? stateName(ms.front()) : first.scene;
    if (ms.size() > 1) label += " (" + std::to_string(ms.size()) + " states)";
    if (!first.held.empty()) label += "\n" + first.held;
    dot << "  " << nodeName(prefix, static_cast<int>(gi)) << " [label=\"" << dotEscape(label)
        << "\"";
    // The tests run from the narrowest to the widest: a group that is dead throughout also has
    // anyDead set, so the palest colour is left for groups that are partly dead.
    if (allStuck) {
      dot << ", fillcolor=\"#f6b26b\"";
    } else if (allDead) {
      dot << ", fillcolor=\"#ea9999\"";
    } else if (anyDead) {
      dot << ", fillcolor=\"#f4cccc\"";
    }
    // State 0 is the start, and the thick border marks the node that holds it, as it does for the
    // start in PuzzleDot.
    if (group[0] == static_cast<int>(gi)) dot << ", penwidth=2";
    dot << "];\n";
  }
  for (size_t k = 0; k < r.endings.size(); ++k) {
    dot << "  e" << k << " [label=\"ending " << k + 1 << "\\n"
        << dotEscape(r.endings[k].text) << "\", shape=doubleoctagon, fillcolor=\"#93c47d\"];\n";
  }
  // One arrow per pair of nodes: every move that takes it, or merged the first and a count.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> arrows;
  // Remembers the order in which arrows were first met. The map sorts by name and would put s10
  // before s2.
  std::vector<std::pair<std::string, std::string>> order;
  for (size_t from = 0; from < r.states.size(); ++from) {
    for (size_t i = r.edgeStart[from]; i < r.edgeStart[from + 1]; ++i) {
      const exploreEdge& e = r.edges[i];
      std::string to;
      if (e.kind() == edgeKind::State) {
        // In the merged graph a move between two states of one group would be a loop that says
        // nothing. The full graph keeps its loops.
        if (!full && group[e.to] == group[from]) continue;
        to = nodeName(prefix, group[e.to]);
      }
      if (e.kind() == edgeKind::Ending) to = nodeName('e', e.to);
      // An edge that leads neither to a state nor to an ending has no node to point at and is not
      // drawn.
      if (to.empty()) continue;
      auto key = std::make_pair(nodeName(prefix, group[from]), to);
      auto [it, fresh] = arrows.try_emplace(key);
      if (fresh) order.push_back(key);
      const std::string mv = r.moveList[e.move].Script();
      // Several states of one group often offer the same move, which should count once in the
      // label.
      if (std::find(it->second.begin(), it->second.end(), mv) == it->second.end()) {
        it->second.push_back(mv);
      }
    }
  }
  for (const auto& key : order) {
    const std::vector<std::string>& mv = arrows[key];
    std::string label = mv.front();
    // With full each move gets its own line. Merged, three different moves show as the first one
    // and "(+2 more)".
    for (size_t i = 1; full && i < mv.size(); ++i) label += "\n" + mv[i];
    if (!full && mv.size() > 1) label += "\n(+" + std::to_string(mv.size() - 1) + " more)";
    dot << "  " << key.first << " -> " << key.second << " [label=\"" << dotEscape(label)
        << "\"];\n";
  }
  dot << "}\n";
  return dot.str();
}

}  // namespace tolvane
