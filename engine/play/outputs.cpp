/*
 * Turns a game's state into two text outputs, a tab-separated message log and an indented JSON
 * snapshot, and writes both into one directory. The text builders only read the game and return
 * strings, while WriteRunOutputs does the disk work and passes on the first error. Flags and
 * variables are sorted by name, so the snapshot does not depend on the order their containers
 * iterate in.
 */
#include "engine/play/outputs.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/state/message_log.h"
#include "platform/sys/files.h"

namespace tolvane {

std::string LogText(const Game& g) {
  static const char* kinds[] = {"action", "response", "system"};
  std::string out;
  for (const LogMessage& m : g.Messages()) {
    // A kind outside 0 to 2 is logged as "system", which keeps the index inside the table: 1 gives
    // "response", 7 gives "system".
    int k = m.Kind >= 0 && m.Kind <= 2 ? m.Kind : 2;
    out += std::string(kinds[k]) + "\t" + m.Speaker + "\t" + m.Text + "\n";
  }
  return out;
}

namespace {

// Converts by the alternative the value holds, calling itself for the elements of lists and maps,
// so nesting is kept; an unset value becomes null.
nlohmann::ordered_json valueJson(const Value& v) {
  return std::visit(
      [](const auto& x) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, Text>) {
          return x.String();
        } else if constexpr (std::is_same_v<T, ValueList>) {
          // Starting from array() makes an empty list come out as [] and not null.
          auto a = nlohmann::ordered_json::array();
          for (const auto& e : x) a.push_back(valueJson(e));
          return a;
        } else if constexpr (std::is_same_v<T, ValueMap>) {
          auto o = nlohmann::ordered_json::object();
          for (const auto& [k, e] : x) o[k] = valueJson(e);
          return o;
        } else {
          return x;
        }
      },
      static_cast<const Value::variant&>(v));
}

template <class M>
std::vector<std::string> sortedKeys(const M& m) {
  std::vector<std::string> ks;
  ks.reserve(m.size());
  for (const auto& kv : m) ks.push_back(kv.first);
  std::sort(ks.begin(), ks.end());
  return ks;
}

}  // namespace

std::string StateJson(const Game& g) {
  nlohmann::ordered_json j;
  j["scene"] = g.CurrentScene();
  j["stage"] = g.CurrentStage();
  auto flags = nlohmann::ordered_json::array();
  // Only flags that are true are listed: with lamp true and door false the array is ["lamp"], so a
  // cleared flag looks the same as one never set.
  for (const auto& k : sortedKeys(g.State.flags))
    if (g.State.flags.at(k)) flags.push_back(k);
  j["flags"] = flags;
  auto vars = nlohmann::ordered_json::object();
  for (const auto& k : sortedKeys(g.State.vars)) vars[k] = valueJson(g.State.vars.at(k));
  j["variables"] = vars;
  j["inventory"] = {{"items", g.Inventory.Items()}, {"selected", g.Inventory.Selected()}};
  auto chars = nlohmann::ordered_json::object();
  const GameView v = View(g);
  for (const std::string& k : v.Characters()) {
    // The dereference relies on the name coming from this same view's character list.
    const Point at = *v.CharacterAt(k);
    chars[k] = {{"x", at.X}, {"y", at.Y}, {"moving", v.CharacterWalking(k)}};
  }
  j["characters"] = chars;
  j["end_card"] = v.EndCard();
  // A variable that no JSON can hold (a NaN, a broken string) still leaves a readable file.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::optional<Error> WriteRunOutputs(const Game& g, const std::string& dir) {
  // The directory must exist before either file is written; if the log then fails, state.json is
  // not attempted.
  if (auto err = MakeDirs(dir, 0755)) return err;
  auto write = [&](const std::string& name, const std::string& text) {
    return WriteFileAtomic(
        JoinPath(dir, name),
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0644);
  };
  if (auto err = write("log.txt", LogText(g))) return err;
  return write("state.json", StateJson(g));
}

}  // namespace tolvane
