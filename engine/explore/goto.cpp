/*
 * Turns a comma-separated list of facts into a search for a state where all of them hold, and the
 * outcome into a route or a reason. ParseGoto fixes the order of the list, and from then on the
 * fact at index i is bit i of each mask that FindRoute, its callback and the failure messages
 * share. FindRoute rejects names the content lacks, settles state numbers by a bounded search of
 * their own, then gives Explore the wanted mask and a callback that reports which facts a game
 * holds. A search that stops yields moves and script lines; one that does not is explained from
 * the masks it met.
 */
#include "engine/explore/goto.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/explore/report.h"
#include "engine/explore/search.h"
#include "engine/play/player.h"
#include "engine/util/format.h"

namespace tolvane {

namespace {

// Set in a game's facts when it shows an end card that was not asked for: a route ends at rest
// unless "ending" is one of the facts.
constexpr uint64_t kEndedUnasked = uint64_t(1) << 63;
// Fact i takes bit i of a 64-bit mask: 62 facts fill bits 0 to 61 and stay clear of bit 63, which
// is kEndedUnasked.
constexpr size_t kMaxFacts = 62;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

Result<gotoFact> parseFact(std::string_view text) {
  gotoFact f;
  f.text = std::string(text);
  if (text == "ending") {
    f.kind = gotoFact::Ending;
    return f;
  }
  // The first colon splits, so "flag:a:b" is the flag "a:b". Without a colon kind is the whole
  // text, which the test below refuses before kind is used.
  const size_t colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  const std::string_view arg = colon == std::string_view::npos ? "" : text.substr(colon + 1);
  if (colon == std::string_view::npos || arg.empty()) {
    return Errorf(
        "%q: expected KIND:NAME (scene, flag, no-flag, item, no-item, var, dialog, "
        "state) or ending",
        {f.text});
  }
  f.name = std::string(arg);
  if (kind == "scene") {
    f.kind = gotoFact::Scene;
  } else if (kind == "flag") {
    f.kind = gotoFact::Flag;
  } else if (kind == "no-flag") {
    f.kind = gotoFact::NoFlag;
  } else if (kind == "item") {
    f.kind = gotoFact::Item;
  } else if (kind == "no-item") {
    f.kind = gotoFact::NoItem;
  } else if (kind == "var") {
    f.kind = gotoFact::Var;
    // The first '=' splits: "var:code=a=b" is the variable code with the value a=b. A missing name
    // is an error, while "var:code=" passes with an empty value.
    const size_t eq = arg.find('=');
    if (eq == 0 || eq == std::string_view::npos) {
      return Errorf("%q: expected var:NAME=VALUE", {f.text});
    }
    f.name = std::string(arg.substr(0, eq));
    std::string_view v = arg.substr(eq + 1);
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // The quotes are cut off, so ParsePlayValue has to be told that they were there.
    const bool quoted = v.size() >= 2 && v.front() == '"' && v.back() == '"';
    if (quoted) v = v.substr(1, v.size() - 2);
    f.value = ParsePlayValue(v, quoted);
  } else if (kind == "dialog") {
    f.kind = gotoFact::Dialog;
    // "dialog:guard/ask" gives the name guard and the node ask. Without a slash node stays empty,
    // which GotoFactHolds takes as any node.
    const size_t slash = arg.find('/');
    if (slash != std::string_view::npos) {
      f.name = std::string(arg.substr(0, slash));
      f.node = std::string(arg.substr(slash + 1));
      if (f.name.empty() || f.node.empty()) {
        return Errorf("%q: expected dialog:NAME or dialog:NAME/NODE", {f.text});
      }
    }
  } else if (kind == "state") {
    f.kind = gotoFact::State;
    auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), f.state);
    // from_chars stops at the first character that is no digit, so "12x" parses as 12 and is
    // caught only by comparing p with the end.
    if (ec != std::errc() || p != arg.data() + arg.size() || f.state < 1) {
      return Errorf("%q: expected a state number from 1", {f.text});
    }
  } else {
    return Errorf("%q: unknown kind of fact %q", {f.text, std::string(kind)});
  }
  return f;
}

// A fact naming what the content lacks can never hold: said as such, not as a failed search.
std::optional<Error> unknownName(Game& g, const gotoFact& f) {
  auto missing = [&](const char* what) {
    return Errorf("%q: the game has no %s %q", {f.text, std::string(what), f.name});
  };
  switch (f.kind) {
    case gotoFact::Scene:
      if (!g.SceneManager->Has(f.name)) return missing("scene");
      break;
    case gotoFact::Item:
    case gotoFact::NoItem:
      if (!g.ItemManager->Has(f.name)) return missing("item");
      break;
    case gotoFact::Dialog: {
      const Dialog* d = g.DialogManager->Find(f.name);
      if (!d) return missing("dialog");
      if (!f.node.empty() && !d->Node(f.node)) {
        return Errorf("%q: dialog %q has no node %q", {f.text, f.name, f.node});
      }
      break;
    }
    // Flags and variables pass unchecked, as does "ending". State numbers are checked in
    // FindRoute, once a search has shown how many states there are.
    default:
      break;
  }
  return std::nullopt;
}

std::string listed(const std::vector<gotoFact>& facts, uint64_t bits) {
  std::string out;
  for (size_t i = 0; i < facts.size(); ++i) {
    if (bits & (uint64_t(1) << i)) out += (out.empty() ? "" : ", ") + facts[i].text;
  }
  return out;
}

// Which fact stands in the way: one that held alone but never with all the others, or one that
// never held at all.
std::string whyUnreachable(const std::vector<gotoFact>& facts, const std::set<uint64_t>& met,
                           uint64_t wanted) {
  // Masks of an unasked end card do not count here: a route may not end there, so facts that met
  // only under it did not meet in a usable state.
  auto metTogether = [&](uint64_t bits) {
    return std::any_of(met.begin(), met.end(),
                       [&](uint64_t m) { return !(m & kEndedUnasked) && (m & bits) == bits; });
  };
  const bool endingAsked = std::any_of(
      facts.begin(), facts.end(), [](const gotoFact& f) { return f.kind == gotoFact::Ending; });
  for (size_t i = 0; i < facts.size(); ++i) {
    const uint64_t bit = uint64_t(1) << i;
    if (!std::any_of(met.begin(), met.end(), [&](uint64_t m) {
          return (m & bit) && (endingAsked || !(m & kEndedUnasked));
        })) {
      return facts[i].text + " never holds in any state the game can reach";
    }
  }
  // Leaves out one fact at a time. With three facts wanted is 7; if a met mask contains 6, the
  // second and third held together and the first is named as the obstacle. A single fact would
  // leave the mask 0, which any state matches, hence the size test.
  for (size_t i = 0; i < facts.size(); ++i) {
    const uint64_t bit = uint64_t(1) << i;
    if (facts.size() > 1 && metTogether(wanted & ~bit)) {
      return facts[i].text + " never holds together with " + listed(facts, wanted & ~bit);
    }
  }
  return listed(facts, wanted) + " never hold together";
}

}  // namespace

Result<std::vector<gotoFact>> ParseGoto(std::string_view where) {
  std::vector<gotoFact> out;
  while (true) {
    const size_t comma = where.find(',');
    const std::string_view part = trim(where.substr(0, comma));
    if (part.empty()) return Errorf("an empty fact in the list", {});
    auto f = parseFact(part);
    if (!f) return f.error();
    out.push_back(std::move(*f));
    // After a trailing comma the rest is empty, and the next turn reports it as an empty fact. An
    // empty string fails the same way on the first turn.
    if (comma == std::string_view::npos) break;
    where.remove_prefix(comma + 1);
  }
  if (out.size() > kMaxFacts) return Errorf("at most %d facts", {static_cast<int>(kMaxFacts)});
  return out;
}

bool GotoFactHolds(const Game& g, const gotoFact& f) {
  const GameView v = View(g);
  switch (f.kind) {
    case gotoFact::Scene:
      return v.Scene() == f.name;
    case gotoFact::Flag:
      return v.Flag(f.name);
    case gotoFact::NoFlag:
      return !v.Flag(f.name);
    case gotoFact::Item:
      return v.HasItem(f.name);
    case gotoFact::NoItem:
      return !v.HasItem(f.name);
    case gotoFact::Var:
      return PlayValueMatches(v.Var(f.name), f.value);
    case gotoFact::Dialog:
      return v.DialogOpen() && v.Dialog() == f.name && (f.node.empty() || v.DialogNode() == f.node);
    case gotoFact::Ending:
      return v.Ended();
    case gotoFact::State:
      // Judging a state number takes the fingerprint found for it, which the callback in FindRoute
      // has and this function does not.
      return false;
  }
  return false;
}

Result<gotoRoute> FindRoute(const GameBuilder& build, const std::vector<gotoFact>& facts,
                            int jobs) {
  {
    // This game serves the name check alone and is gone at the end of the block; the searches take
    // the builder.
    auto g = build();
    resolveDerived(*g);
    for (const gotoFact& f : facts) {
      if (auto err = unknownName(*g, f)) return *err;
    }
  }
  exploreOptions opt;
  opt.jobs = jobs;
  // A state number names a state of the full search's numbering, which a search stopped there
  // shares: its fingerprint is then one more fact.
  std::optional<fingerprint> numbered;
  for (const gotoFact& f : facts) {
    if (f.kind != gotoFact::State) continue;
    exploreOptions upTo = opt;
    // For state 40 a search bounded at 40 states is enough, and the state is then states[39]. If
    // fewer come back, the number is too high.
    upTo.maxStates = f.state;
    exploreResult r = Explore(build, upTo);
    if (r.error) return *r.error;
    if (static_cast<int>(r.states.size()) < f.state) {
      return Errorf("%q: the game has %d states", {f.text, static_cast<int>(r.states.size())});
    }
    const exploreNode& n = r.states[f.state - 1];
    if (n.stuck) return Errorf("%q: the game never waits for the player there", {f.text});
    // Two state facts may stand together only if they lead to the same fingerprint, since no state
    // can match two different ones.
    if (numbered && *numbered != n.fp) {
      return Errorf("%q: another state is named too", {f.text});
    }
    numbered = n.fp;
  }
  bool endingAsked = false;
  for (size_t i = 0; i < facts.size(); ++i) {
    // Three facts give wanted = 1 | 2 | 4 = 7. The callback must number its bits in the same way.
    opt.wanted |= uint64_t(1) << i;
    endingAsked = endingAsked || facts[i].kind == gotoFact::Ending;
  }
  opt.facts = [&facts, numbered, endingAsked](const Game& g) {
    uint64_t held = 0;
    for (size_t i = 0; i < facts.size(); ++i) {
      const bool holds = facts[i].kind == gotoFact::State
                             ? numbered && fingerprintOf(stateKey(g)) == *numbered
                             : GotoFactHolds(g, facts[i]);
      if (holds) held |= uint64_t(1) << i;
    }
    if (!endingAsked && View(g).Ended()) held |= kEndedUnasked;
    return held;
  };
  exploreResult r = Explore(build, opt);
  if (r.error) return *r.error;
  if (!r.stopped()) {
    std::string why = whyUnreachable(facts, r.factsMet, opt.wanted);
    // A search cut short has not seen each state, so "never" in the reason holds only for the part
    // explored, and the message says so.
    if (r.truncated) why += " (the search stopped at its bound of states)";
    return Error(why);
  }
  gotoRoute route;
  route.moves = PathTo(r, r.stopState);
  // PathTo leads to stopState. A stopMove of 0 or more is one further move made from there and has
  // to be added, or the route would end a move short.
  if (r.stopMove >= 0) route.moves.push_back(r.moveList[r.stopMove]);
  std::string last;
  route.lines = ScriptLines(build, route.moves, route.ended, last);
  return route;
}

}  // namespace tolvane
