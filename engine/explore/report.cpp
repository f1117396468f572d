/*
 * Turns a finished exploration into a text report, play scripts and two Graphviz graphs, and saves
 * them. BuildReport works in memory: it replays the path to each ending and to one dead end of
 * each group through ScriptLines, compares what the search saw with what the content names, and
 * passes the states on to the graph builders. Two streams grow side by side, a short summary and a
 * longer listing, and the full report is the first followed by the second. WriteReport then stores
 * the files and tries to render the graphs, where a failure becomes a message in pictures and not
 * an error.
 */
#include "engine/explore/report.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/explore/facts.h"
#include "engine/explore/puzzles.h"
#include "engine/lint/texts.h"
#include "engine/model/widget.h"
#include "engine/play/player.h"
#include "engine/play/script.h"
#include "engine/play/use.h"
#include "engine/state/message_log.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/text.h"

namespace tolvane {

namespace {

// One line whatever the text holds: a line break would end a script's comment.
std::string quoted(const std::string& s) {
  return Quote(s);
}

std::string joined(const std::vector<std::string>& v, const std::string& sep = ", ") {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += sep;
    out += v[i];
  }
  return out;
}

std::string fixed1(double v) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  // Two decimals below ten and one from there on: 3.14159 prints as 3.14 and 12.34 as 12.3.
  o.precision(v < 10 ? 2 : 1);
  o << v;
  return o.str();
}

// The state as a reader sees it: number, scene, an open dialog's node.
std::string stateName(const std::vector<exploreDetail>& details, int s) {
  const exploreDetail& n = details[s];
  std::string out = "#";
  // Numbers start at 1 for the reader, so states[0] is "#1". This is the number a "state:" fact
  // takes in a goto list.
  out += std::to_string(s + 1);
  out += ' ';
  out += n.scene.empty() ? std::string("-") : n.scene;
  if (!n.dialogNode.empty()) {
    out += " (dialog ";
    out += n.dialogNode;
    out += ')';
  }
  return out;
}

// Runs updates until the game waits, as a play script's idle does: spoken lines run out on
// their own. The number of updates it took; gives up after limit.
int idleLikeScript(engine& e, Game& g, int limit) {
  const GameView v = View(g);
  int t = 0;
  for (; t < limit; ++t) {
    // Tested before each update, so a game that already waits costs none. An update that returns
    // true ends the loop too and is not counted.
    if (v.Quitting() || v.Idle()) break;
    if (e.Update(FrameInput{})) break;
  }
  return t;
}

// An idle line that waits long enough: the script language's default is ten seconds.
std::string idleLine(int updates) {
  if (updates <= kDefaultIdleLimit) return "idle";
  // Rounds to a multiple of 60 with 61 to 120 updates to spare. 700 updates give (11 + 2) * 60 =
  // 780, so a replay that needs a little longer still fits.
  return "idle " + std::to_string((updates / 60 + 2) * 60);
}

// What a widget takes from the player beyond the moves the explorer makes (verbs and items on
// hotspots, dialog choices). Nothing is known of a widget that does not describe itself.
class unplayedInput final : public WidgetVisitor {
 public:
  void Input(WidgetInput in) override {
    keys = keys || in == InputKey;
    own = own || in == InputOwn;
  }
  void Opaque() override { own = true; }
  bool keys = false;
  bool own = false;
};

}  // namespace

std::vector<std::string> ScriptLines(const GameBuilder& build,
                                     const std::vector<exploreMove>& moves, bool& ended,
                                     std::string& last) {
  std::vector<std::string> lines;
  ended = false;
  // Declared before the session, so the clock is in place when the game is built and outlasts it.
  FixedClock clock(DefaultPlayClock());  // as GAME --play reads it
  exploreSession s(build());
  // If Start returns true the script stays empty and ended stays false, while last keeps what the
  // caller had in it.
  if (s.Start()) return lines;
  Game& g = s.game();
  const GameView v = View(g);
  engine e(g);
  const int limit = s.maxUpdates;
  const std::string click =
      "click left " + std::to_string(s.ClickX()) + " " + std::to_string(s.ClickY());
  // Each click is written down and played at the same point, so the game here stays in step with
  // what the script will do. A dialog can ask for several clicks in a row, and the wait after each
  // gets its own idle line. Once the end card shows, no more clicks are made.
  auto settle = [&] {
    lines.push_back(idleLine(idleLikeScript(e, g, limit)));
    while (v.DialogAwaitsClick() && !v.Ended()) {
      lines.push_back(click);
      FrameInput in;
      in.MouseX = s.ClickX();
      in.MouseY = s.ClickY();
      in.LeftPressed = true;
      if (e.Update(in)) return;
      lines.push_back(idleLine(idleLikeScript(e, g, limit)));
    }
  };
  settle();
  // Apply records what it meets in such an object. The search has its own record, so this one is
  // dropped.
  exploreSeen unused;
  for (const exploreMove& m : moves) {
    lines.push_back(m.Script());
    // Marked before the move, so that the lines spoken during the move and while the game settles
    // are both found afterwards.
    const uint64_t logged = v.LogMark();
    s.Apply(m, unused);
    settle();
    // Cleared for each move, so the caller ends up with the lines of the final move only, in the
    // form "Guard: Halt / The door shuts". With no moves last is not touched.
    last.clear();
    for (const LogMessage& lm : v.LinesSince(logged)) {
      if (!last.empty()) last += " / ";
      if (!lm.Speaker.empty()) last += lm.Speaker + ": ";
      last += lm.Text;
    }
  }
  ended = v.Ended();
  return lines;
}

exploreReport BuildReport(const GameBuilder& build, const exploreResult& r, bool fullGraph) {
  exploreReport rep;
  auto described = DescribeStates(build, r);
  if (!described) rep.warnings.push_back(described.error().Text());
  // If the description fails, blank entries of the same number keep each lookup by state valid.
  // The report still appears, with "-" in place of the scene names and a warning.
  const std::vector<exploreDetail> details =
      described ? std::move(*described) : std::vector<exploreDetail>(r.states.size());
  auto game = build();
  resolveDerived(*game);
  const std::string title = game->Title.empty() ? "the game" : game->Title;
  std::ostringstream sum, full;

  sum << "explored " << title << ": " << r.states.size() << " states, " << r.moves << " moves ("
      << r.edges.size() << " that change the state) in " << fixed1(r.seconds) << " s with "
      << r.jobs << (r.jobs == 1 ? " job" : " jobs") << ", " << r.updates << " updates\n";
  if (r.spills > 0) {
    sum << "the set of states went to disk " << r.spills << (r.spills == 1 ? " time" : " times")
        << " (past its memory budget)\n";
  }
  if (r.reduced) {
    sum << "reduced (--reduce): a move that left a state as it was is not tried again after "
           "moves it commutes with; states, endings and dead ends are those of the full search, "
           "the moves tried are fewer\n";
  }
  if (r.truncated) {
    sum << "INCOMPLETE: stopped at the state bound; states beyond it were not explored, so "
           "endings and dead ends past it are unknown\n";
  }

  // Endings, each with the shortest script to it.
  sum << "endings: " << r.endings.size() << "\n";
  for (size_t k = 0; k < r.endings.size(); ++k) {
    const exploreEnding& en = r.endings[k];
    std::vector<exploreMove> path = PathTo(r, en.from);
    // An ending is no state, so the path leads to the state before it and the winning move is
    // added by hand. Four moves to that state make a route of five.
    path.push_back(r.moveList[en.move]);
    bool ended = false;
    std::string last;
    std::vector<std::string> lines = ScriptLines(build, path, ended, last);
    const std::string name = "ending-" + std::to_string(k + 1) + ".play";
    std::string text = "# " + title + ": ending " + std::to_string(k + 1) + ", " + quoted(en.text) +
                       ", in " + std::to_string(path.size()) + " moves\n";
    for (const std::string& l : lines) text += l + "\n";
    // Playing the script then also checks that the end card is reached.
    text += "expect ended\n";
    rep.scripts.push_back({name, text});
    sum << "  ending " << k + 1 << ": " << quoted(en.text) << " in " << path.size() << " moves ("
        << en.ways << (en.ways == 1 ? " move reaches it" : " moves reach it") << "): " << name
        << "\n";
    // The search found this ending, but the replay as a script did not get there. The script is
    // kept all the same and the reader is told.
    if (!ended)
      rep.warnings.push_back(name + " does not reach the end card when played as a script");
  }

  // Dead ends: where the player can no longer win, grouped by the move that led there (one
  // wrong move made from four states is one mistake, not four).
  size_t deadStates = 0;
  // Adds one for each true entry. This total covers all states without a way to an ending, while
  // r.deadEnds lists the ones that the groups below are made of.
  for (bool d : r.dead) deadStates += d;
  std::vector<std::pair<std::string, std::vector<int>>> groups;
  for (const int s : r.deadEnds) {
    const exploreNode& n = r.states[s];
    // A state without a parent is the start itself: the game is then lost from the outset, and
    // there is no move to name.
    const std::string what = n.parent < 0 ? "the game's start" : r.moveList[n.move].Script();
    // A plain search through the groups keeps them in the order they were met, and the dead-end
    // numbers and script names follow from that order.
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const auto& gr) { return gr.first == what; });
    if (it == groups.end()) {
      groups.push_back({what, {s}});
    } else {
      it->second.push_back(s);
    }
  }
  sum << "dead ends: " << groups.size();
  if (!r.deadEnds.empty()) {
    sum << " (" << r.deadEnds.size() << (r.deadEnds.size() == 1 ? " state" : " states")
        << " entered by them, " << deadStates << " states from which no ending can be reached)";
  }
  sum << "\n";
  for (size_t k = 0; k < groups.size(); ++k) {
    const auto& [what, states] = groups[k];
    // The first is the one with the shortest way in: the search is breadth first.
    const int s = states.front();
    const exploreNode& n = r.states[s];
    std::vector<exploreMove> path = PathTo(r, s);
    bool ended = false;
    std::string last;
    std::vector<std::string> lines = ScriptLines(build, path, ended, last);
    const std::string name = "deadend-" + std::to_string(k + 1) + ".play";
    std::string text = "# " + title + ": dead end " + std::to_string(k + 1) + ", state " +
                       stateName(details, s) + ", entered by " + what + "\n";
    if (states.size() > 1) {
      text += "# the same move leads to a dead end from " + std::to_string(states.size()) +
              " states; this is the one of the shortest way in\n";
    }
    if (n.stuck) text += "# after the last move the game never waits for the player again\n";
    for (const std::string& l : lines) text += l + "\n";
    rep.scripts.push_back({name, text});
    sum << "  dead end " << k + 1 << ": " << stateName(details, s) << " after " << path.size()
        << (path.size() == 1 ? " move: " : " moves: ") << name << "\n    last move: " << what;
    if (states.size() > 1) sum << " (from " << states.size() << " states)";
    if (n.stuck) sum << " (the game never waits for the player again)";
    // What the game said in answer to the last move often tells the reader why it was a mistake.
    if (!last.empty()) sum << " -> " << last;
    sum << "\n";
    if (states.size() > 1) {
      full << "dead end " << k + 1 << ", " << what << ", from " << states.size() << " states:\n";
      for (int other : states) full << "  " << stateName(details, other) << "\n";
    }
  }

  // Content never reached.
  Game& g = *game;
  std::vector<std::string> lines;
  std::map<std::string, std::vector<std::string>> defaults;  // "scene/hotspot" -> verbs, items
  for (const auto& t : r.seen.tried) {
    // A combination that was tried but never answered got the default response. The tuple holds
    // scene, hotspot, and verb or item, so the first two form the key and the third joins its
    // list.
    if (!r.seen.answered.count(t)) {
      defaults[std::get<0>(t) + "/" + std::get<1>(t)].push_back(std::get<2>(t));
    }
  }
  std::vector<std::string> nodes, choices, scenes, itemsNever, itemsUnused;
  for (const std::string& dn : g.DialogManager->Names()) {
    const Dialog& d = g.DialogManager->MustRef(dn);
    for (const DialogNode& node : d.Nodes) {
      if (!r.seen.nodes.count({dn, node.Name})) {
        nodes.push_back(dn + "/" + node.Name);
        // The choices of a node that was never shown are not listed as well; they could not have
        // been offered, and the node's own entry covers them.
        continue;
      }
      for (size_t i = 0; i < node.Choices.size(); ++i) {
        // The search counts choices from 0, and the line below shows them from 1.
        if (!r.seen.choices.count({dn, node.Name, static_cast<int>(i)})) {
          choices.push_back(dn + "/" + node.Name + " choice " + std::to_string(i + 1) + " " +
                            quoted(node.Choices[i].Text.String()));
        }
      }
    }
  }
  for (const std::string& sc : g.SceneManager->Names()) {
    if (!r.seen.scenes.count(sc)) scenes.push_back(sc);
  }
  for (const std::string& it : g.ItemManager->Names()) {
    if (!r.seen.items.count(it)) {
      // Checked only for items the player did obtain, so no item appears in both lists.
      itemsNever.push_back(it);
    } else if (!r.seen.itemsUsed.count(it)) {
      itemsUnused.push_back(it);
    }
  }
  // A text translated in the game's lang/XX.po lacks nothing: the game shows it translated. Its
  // broken lines are the text checks' to report.
  (void)ApplyTranslations(g, GameLanguages(g, GameTexts(g)));
  // Has to come after the translations are applied, or texts translated only in the language files
  // would be listed as lacking.
  const contentFacts facts = CollectFacts(g);
  std::vector<std::string> setNotRead, readNotSet;
  std::set<std::string> everSet = facts.flagsSet;
  // Flags seen set during the search are added to those the actions name, so one set by custom
  // code that cannot be read is covered too.
  everSet.insert(r.seen.flags.begin(), r.seen.flags.end());
  for (const std::string& f : everSet) {
    if (!facts.flagsRead.count(f)) setNotRead.push_back(f);
  }
  for (const std::string& f : facts.flagsRead) {
    // Judged by the search alone: a flag that some action sets still counts as never set if no
    // explored move got that far.
    if (!r.seen.flags.count(f)) readNotSet.push_back(f);
  }
  // The pairs point at texts inside facts, so facts has to outlive their use below.
  const auto lacking = TextsLacking(facts);

  // Writes the same list twice: on one line for the summary, and one entry a line for the full
  // report.
  auto listLine = [&](const std::string& what, const std::vector<std::string>& v) {
    sum << "  " << what << ": " << (v.empty() ? "none" : joined(v)) << "\n";
    full << what << ": " << (v.empty() ? "none" : "") << "\n";
    for (const std::string& x : v) full << "  " << x << "\n";
  };
  // Only for a game that walks to things, carries hotspots on characters or combines items.
  if (!r.seen.walkedTo.empty() || !r.seen.carried.empty() || !r.seen.combined.empty()) {
    sum << "moves beyond a verb or an item on a hotspot:\n";
    auto kind = [&](const std::string& what, const std::set<std::string>& s) {
      // Unlike listLine, which prints "none", this leaves out a kind of move the game does not
      // use.
      if (!s.empty()) listLine(what, std::vector<std::string>(s.begin(), s.end()));
    };
    kind("walked to, then acted on", r.seen.walkedTo);
    kind("hotspots carried by characters", r.seen.carried);
    kind("items combined with success", r.seen.combined);
  }
  sum << "never reached:\n";
  size_t pairs = 0;
  // Counts the verbs and items, not the hotspots: three on one hotspot and one on another read as
  // "4 on 2 hotspots".
  for (const auto& [h, v] : defaults) pairs += v.size();
  sum << "  interactions with only the default response: " << pairs << " on " << defaults.size()
      << " hotspots (listed in the report)\n";
  full << "interactions with only the default response (hotspot: verbs and items):"
       << (defaults.empty() ? " none" : "") << "\n";
  for (const auto& [h, v] : defaults) full << "  " << h << ": " << joined(v) << "\n";
  listLine("dialog nodes never shown", nodes);
  listLine("dialog choices never offered", choices);
  listLine("scenes never entered", scenes);
  listLine("items never obtained", itemsNever);
  listLine("items never used with success", itemsUnused);
  listLine("flags set but never read", setNotRead);
  listLine("flags read but never set", readNotSet);
  {
    std::vector<std::string> v;
    v.reserve(lacking.size());
    for (const auto& [t, missing] : lacking) v.push_back(t->where + " lacks " + missing);
    sum << "  texts lacking a language the game uses: " << v.size()
        << (v.empty() ? "" : " (listed in the report)") << "\n";
    const std::set<std::string> langs = TextLanguages(facts);
    full << "texts lacking a language the game uses ("
         << joined(std::vector<std::string>(langs.begin(), langs.end()))
         << "):" << (v.empty() ? " none" : "") << "\n";
    for (const std::string& x : v) full << "  " << x << "\n";
  }
  // Only said when there is something to say: texts made as the game runs that overflow.
  if (!r.seen.textsCut.empty()) {
    sum << "  texts that do not fit where they were shown: " << r.seen.textsCut.size()
        << " (listed in the report)\n";
    full << "texts that do not fit where they were shown:\n";
    for (const std::string& x : r.seen.textsCut) full << "  " << x << "\n";
  }

  if (!facts.opaque.empty()) {
    sum << "  (" << facts.opaque.size()
        << " custom actions or conditions could not be looked into; the flags and texts they "
           "hold are not counted)\n";
    full << "custom actions or conditions not looked into:\n";
    for (const std::string& w : facts.opaque) full << "  " << w << "\n";
  }

  // What the explorer does not play.
  std::vector<std::string> skipped;
  for (const std::string& wn : g.WidgetManager->Names()) {
    // A fresh visitor for each widget, because its two flags are only ever switched on and would
    // carry over to the next.
    unplayedInput u;
    g.WidgetManager->MustRef(wn)->Describe(u);
    // Input of the widget's own is tested first, and its message already mentions keys, so a
    // widget with both gets a single entry.
    if (u.own) {
      skipped.push_back(wn + " (a widget of the game's own: its clicks, keys and typed text)");
    } else if (u.keys) {
      skipped.push_back(wn + " (a key binding: keys are not played)");
    }
  }
  sum << "not explored: " << (skipped.empty() ? "nothing" : joined(skipped)) << "\n";
  for (const std::string& w : rep.warnings) sum << "warning: " << w << "\n";

  rep.full = sum.str() + "\n" + full.str();
  rep.summary = sum.str();

  auto endFacts = EndingFacts(build, r);
  if (!endFacts) rep.warnings.push_back(endFacts.error().Text());
  // Without the end-card facts an empty list is passed. Each winning move is then compared with
  // its own starting state and adds no milestone, but the rest of the chart is still drawn.
  rep.puzzles = PuzzleDot(
      BuildPuzzleChart(r, details, endFacts ? *endFacts : std::vector<std::vector<std::string>>()),
      title);
  rep.dot =
      StateGraphDot(r, details, title, fullGraph, [&](int s) { return stateName(details, s); });
  return rep;
}

std::optional<Error> WriteReport(const exploreReport& rep, const std::string& dir,
                                 std::string& pictures) {
  if (auto err = MakeDirs(dir, 0755)) return err;
  auto write = [&](const std::string& name, const std::string& text) {
    return WriteFileAtomic(
        JoinPath(dir, name),
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0644);
  };
  // The first file that cannot be written ends the whole step with its error; files written before
  // it stay where they are.
  if (auto err = write("report.txt", rep.full)) return err;
  for (const exploreFile& f : rep.scripts) {
    if (auto err = write(f.name, f.text)) return err;
  }
  if (auto err = write("graph.dot", rep.dot)) return err;
  if (auto err = write("puzzles.dot", rep.puzzles)) return err;
  // Empty at the end means that all four pictures were made. A message from an earlier call must
  // not survive.
  pictures.clear();
  // dot reads its input from disk, so both .dot files must have been written by now.
  for (const char* name : {"graph", "puzzles"}) {
    const std::string dotPath = JoinPath(dir, std::string(name) + ".dot");
    for (const char* fmt : {"svg", "png"}) {
      const std::string out = JoinPath(dir, std::string(name) + "." + fmt);
      auto rc = RunProgram({"dot", std::string("-T") + fmt, "-o", out, dotPath});
      // No status at all means the program could not be run, and a status other than 0 that it ran
      // and failed. Either way the remaining pictures are not tried, and the call still succeeds,
      // since the report and the graph sources are already saved.
      if (!rc) {
        pictures = "no graph pictures: Graphviz's dot is not installed (" + rc.error().Text() + ")";
        return std::nullopt;
      }
      if (*rc != 0) {
        pictures = "dot -T" + std::string(fmt) + " " + name + ".dot failed with status " +
                   std::to_string(*rc);
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

}  // namespace tolvane
