/*
 * Turns a text script into per-tick inputs and drives the game with them without a window, then
 * reports what came out. ParsePlayScript fills a map from tick to FrameInput, and Play looks up
 * each tick in it, updates and draws the engine, and keeps the frames asked for. When an output
 * directory is set, the kept frames are written beside the text from LogText and StateJson, both
 * taken from the game as the run left it. InitDemoProcess sets globals for the whole process and
 * has to be called separately, because Play does not call it.
 */
#include "tools/bogrevar_play/play.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "demo/content/setup.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "platform/text.h"

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

namespace bogrevar {

using namespace tolvane;

void InitDemoProcess() {
  AssetFS = &embedded::bogrevarAssets();
  Lang = "hu";
  Fallback = "hu";
  loadFont();
}

namespace {

// Takes an optional minus sign and at least one digit, so "-" alone is rejected. The range check
// runs after each digit, so the sum can't overflow: 1000000000 passes and 1000000001 fails. out is
// written only on success.
bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > 1000000000) return false;
  }
  out = static_cast<int>(s[0] == '-' ? -v : v);
  return true;
}

Error lineError(int line, const std::string& what) {
  return Error("line " + std::to_string(line) + ": " + what);
}

}  // namespace

Result<PlayScript> ParsePlayScript(const std::string& text) {
  PlayScript s;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0, prevTick = 0;
  // Where the pointer is after the lines read so far: a tick with only keys or typing keeps it.
  int curX = 0, curY = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // getline removes only the newline, so a script with CRLF line ends would otherwise keep a
    // carriage return, which "type" would pass on as typed text.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = raw;
    // "type" keeps its text whole, "#" included; elsewhere "#" starts a comment.
    std::istringstream words(line);
    std::string tickWord, event;
    if (!(words >> tickWord) || tickWord[0] == '#') continue;
    if (!(words >> event)) return lineError(lineNo, "missing event after tick " + tickWord);
    // The event has to be known before comments are cut. For the others the stream is rebuilt from
    // the shortened line and the first two words are read again, which leaves it at the arguments:
    // "5 click left 10 20 # go" continues at "left".
    if (event != "type") {
      auto hash = line.find('#');
      if (hash != std::string::npos) line = line.substr(0, hash);
      words = std::istringstream(line);
      words >> tickWord >> event;
    }
    int tick = 0;
    if (!parseInt(tickWord, tick) || tick < 1) {
      return lineError(lineNo, "bad tick " + Quote(tickWord));
    }
    // Equal ticks are allowed, so one tick can combine several events.
    if (tick < prevTick) {
      return lineError(lineNo, "tick " + std::to_string(tick) + " goes backwards (after " +
                                   std::to_string(prevTick) + ")");
    }
    prevTick = tick;
    // A second line for the same tick gets the existing entry and adds to it, so "7 key F5" after
    // "7 move 3 4" keeps the position.
    auto [slot, fresh] = s.inputs.try_emplace(tick);
    FrameInput& fi = slot->second;
    // After "5 move 10 20", the line "9 key Enter" creates tick 9 with the pointer at 10, 20 and
    // not at the origin.
    if (fresh) fi.MouseX = curX, fi.MouseY = curY;
    auto readXY = [&](int& x, int& y) -> std::optional<Error> {
      std::string xs, ys;
      if (!(words >> xs >> ys)) return lineError(lineNo, "expected X Y");
      // x may be changed before y turns out bad; the callers then return the error and drop the
      // whole script.
      if (!parseInt(xs, x)) return lineError(lineNo, "bad number " + Quote(xs));
      if (!parseInt(ys, y)) return lineError(lineNo, "bad number " + Quote(ys));
      return std::nullopt;
    };
    if (event == "move") {
      if (auto e = readXY(fi.MouseX, fi.MouseY)) return *e;
      curX = fi.MouseX, curY = fi.MouseY;
    } else if (event == "click") {
      std::string button;
      words >> button;
      if (button != "left" && button != "right") {
        return lineError(lineNo, "click needs left or right, got " + Quote(button));
      }
      if (auto e = readXY(fi.MouseX, fi.MouseY)) return *e;
      curX = fi.MouseX, curY = fi.MouseY;
      (button == "left" ? fi.LeftPressed : fi.RightPressed) = true;
    } else if (event == "key") {
      std::string name;
      words >> name;
      tolvane::Key k = KeyFromName(name.c_str());
      if (name.empty() || k == tolvane::Key::Unknown)
        return lineError(lineNo, "unknown key " + Quote(name));
      fi.Keys.push_back(k);
    } else if (event == "type") {
      // The tick has already parsed as a number, so the first "type" in the line is the event
      // itself. Skipping five characters passes the word and one space; further spaces count as
      // typed text.
      auto pos = line.find("type");
      std::string rest = pos + 5 <= line.size() ? line.substr(pos + 5) : "";
      for (char32_t c : DecodeUtf8(rest)) fi.Typed.push_back(c);
      s.lastTick = std::max(s.lastTick, tick);
      // Skips the check for leftover words, which would reject the typed text.
      continue;
    } else {
      return lineError(lineNo, "unknown event " + Quote(event));
    }
    std::string extra;
    if (words >> extra) return lineError(lineNo, "unexpected " + Quote(extra));
    s.lastTick = std::max(s.lastTick, tick);
  }
  return s;
}

std::string LogText(const Game& g) {
  static const char* kinds[] = {"action", "response", "system"};
  std::string out;
  for (const LogMessage& m : g.Messages()) {
    // A kind outside 0 to 2 is logged as "system", which keeps the array index in range.
    int k = m.Kind >= 0 && m.Kind <= 2 ? m.Kind : 2;
    out += std::string(kinds[k]) + "\t" + m.Speaker + "\t" + m.Text + "\n";
  }
  return out;
}

namespace {

nlohmann::ordered_json valueJson(const Value& v) {
  // The cast to the base variant gives std::visit the variant type itself. Lists and maps recurse
  // through valueJson, an empty value becomes null, and Text is written as its string.
  return std::visit(
      [](const auto& x) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, Text>) {
          return x.String();
        } else if constexpr (std::is_same_v<T, ValueList>) {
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

// Sorting makes the output independent of the container's own order, so two dumps of the same
// state can be compared as text.
template <class M>
std::vector<std::string> sortedKeys(const M& m) {
  std::vector<std::string> ks;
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
  // Only flags that are true are listed, so one that was cleared looks the same as one never set.
  for (const auto& k : sortedKeys(g.State.flags))
    if (g.State.flags.at(k)) flags.push_back(k);
  j["flags"] = flags;
  auto vars = nlohmann::ordered_json::object();
  for (const auto& k : sortedKeys(g.State.vars)) vars[k] = valueJson(g.State.vars.at(k));
  j["variables"] = vars;
  j["inventory"] = {{"items", g.Inventory.Items()}, {"selected", g.Inventory.Selected()}};
  auto chars = nlohmann::ordered_json::object();
  for (const auto& k : sortedKeys(g.chars)) {
    const runtimeChar& c = g.chars.at(k);
    chars[k] = {{"x", c.pos.X}, {"y", c.pos.Y}, {"moving", c.moving}};
  }
  j["characters"] = chars;
  j["end_card"] = g.endCard;
  return j.dump(2) + "\n";
}

namespace {

// Stops at the first error, leaving the files written before it in place.
std::optional<Error> writeOutputs(const PlayResult& r, const std::string& dir) {
  if (auto err = MakeDirs(dir, 0755)) return *err;
  for (const auto& [tick, img] : r.frames) {
    if (auto err = WritePng(img, JoinPath(dir, "frame-" + std::to_string(tick) + ".png")))
      return *err;
  }
  auto write = [&](const std::string& name, const std::string& text) {
    return WriteFileAtomic(
        JoinPath(dir, name),
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0644);
  };
  if (auto err = write("log.txt", LogText(*r.game))) return *err;
  if (auto err = write("state.json", StateJson(*r.game))) return *err;
  return std::nullopt;
}

}  // namespace

Result<PlayResult> Play(const PlayScript& script, const PlayOptions& opt) {
  PlayResult r;
  r.game = Build();
  Game& g = *r.game;
  // Set before prepareRun, so that call already sees the chosen directory.
  if (!opt.saveDir.empty()) g.SaveDir = opt.saveDir;
  if (auto err = prepareRun(g)) return *err;
  engine e(g);
  Image screen(g.Width, g.Height);
  FrameInput carry;
  // With until at 0 the run is still bounded, by maxTicks, so a story that never reaches its end
  // card can't loop forever.
  int limit = opt.until > 0 ? opt.until : opt.maxTicks;
  bool ended = false;
  std::optional<Error> failure;
  for (int tick = 1; tick <= limit; ++tick) {
    FrameInput in;
    auto it = script.inputs.find(tick);
    if (it != script.inputs.end()) {
      in = it->second;
    } else {
      // A tick without script lines keeps only the pointer position; presses, keys and typed text
      // are not repeated.
      in.MouseX = carry.MouseX;
      in.MouseY = carry.MouseY;
    }
    carry = in;
    auto res = e.Update(in);
    // Counted before the result is looked at, so the tick that ends or fails the run is included.
    r.ticks = tick;
    if (res) {
      // Termination is no failure in itself, but with until at 0 it leaves ended false, so
      // quitting before the end card is still reported below.
      if (res->Is(ErrTermination)) break;
      failure = *res;
      break;
    }
    // A fresh frame each time, as the headless backend does, so nothing carries over.
    screen.Fill(Color{});
    e.Draw(screen);
    // Cloned because the next tick clears and redraws the same image.
    if (opt.frames.count(tick)) r.frames[tick] = screen.Clone();
    if (opt.afterTick) opt.afterTick(tick, g, screen);
    // Tested after drawing, so the first tick with the end card can still be kept as a frame and
    // reaches afterTick.
    if (opt.until == 0 && !g.endCard.empty()) {
      ended = true;
      break;
    }
  }
  if (!failure && opt.until == 0 && !ended) {
    failure = Error("no end card after " + std::to_string(r.ticks) + " ticks");
  }
  // Comes before the failure is returned, so a failed run leaves its files too. If writing also
  // fails, that error is the one returned.
  if (!opt.outDir.empty()) {
    if (auto err = writeOutputs(r, opt.outDir)) return *err;
  }
  if (failure) return *failure;
  return r;
}

}  // namespace bogrevar
