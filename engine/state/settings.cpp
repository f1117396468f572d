/*
 * Reads and writes the player's settings as a small JSON file. LoadSettings reads the bytes and
 * passes them to ParseSettings; if either step fails it returns plain defaults, so its caller has
 * no error to handle. StoreSettings goes the other way through FormatSettings and does return its
 * error. The key names in ParseSettings and FormatSettings have to match, or a stored choice would
 * be lost on the next load.
 */
#include "engine/state/settings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <span>

#include "engine/util/format.h"
#include "platform/sys/files.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

using json = nlohmann::json;

// Far above any real file: a larger one is not ours.
constexpr size_t kMaxSettingsBytes = size_t{64} * 1024;

// A number field clamped to its range; a field of another type makes the file damaged.
std::optional<Error> readNumber(const json& root, const char* key, double lo, double hi,
                                double& out) {
  // A missing key leaves out as it was, which is how the defaults of Settings survive. A key
  // holding null counts as present and is an error.
  auto it = root.find(key);
  if (it == root.end()) return std::nullopt;
  if (!it->is_number()) return Error(Sprintf("settings: %s is not a number", {key}));
  const double v = it->get<double>();
  if (!std::isfinite(v)) return Error(Sprintf("settings: %s is not a number", {key}));
  // Out of range is corrected, not refused: a volume of 1.7 becomes 1 and a text speed of 0.1
  // becomes 0.5.
  out = std::clamp(v, lo, hi);
  return std::nullopt;
}

std::optional<Error> readBool(const json& root, const char* key, bool& out) {
  auto it = root.find(key);
  if (it == root.end()) return std::nullopt;
  // The numbers 0 and 1 are not accepted in place of false and true.
  if (!it->is_boolean()) return Error(Sprintf("settings: %s is not true or false", {key}));
  out = it->get<bool>();
  return std::nullopt;
}

// Said even without the debug log: the player's choices are gone, and that should be visible.
void ignored(const std::string& path, const Error& why) {
  WriteStderr("[tolvane] " + Sprintf("settings %q ignored: %s", {path, why.Text()}) + "\n");
}

// A language code: short, and nothing a path or a text could be built from.
std::optional<Error> readLanguage(const json& root, std::string& out) {
  auto it = root.find("language");
  if (it == root.end()) return std::nullopt;
  if (!it->is_string()) return Error("settings: language is not a text");
  const std::string v = it->get<std::string>();
  // "pt-BR" passes, while "../x" fails on its dots and slash. The explicit ranges keep the test
  // independent of the locale.
  const bool ok = v.size() <= 16 && std::all_of(v.begin(), v.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
                  });
  if (!ok) return Error("settings: language is not a language code");
  out = v;
  return std::nullopt;
}

}  // namespace

std::string SettingsPath(const std::string& saveDir) {
  // An empty directory counts as "saves". Trailing slashes must go before the suffix is added, or
  // "saves/" would give a file inside the directory; a lone "/" is kept.
  std::string dir = CleanPath(saveDir.empty() ? "saves" : saveDir);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + ".settings.json";
}

Result<Settings> ParseSettings(const std::string& bytes) {
  // The false turns exceptions off: bad JSON comes back as a discarded value, tested on the next
  // line.
  const json root = json::parse(bytes, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return Error("settings: not a JSON object");
  Settings s;
  // The first bad field rejects the whole file, including fields already read into s. Keys not
  // asked for here are ignored.
  if (auto e = readNumber(root, "music_volume", 0, 1, s.MusicVolume)) return *e;
  if (auto e = readNumber(root, "effects_volume", 0, 1, s.EffectsVolume)) return *e;
  if (auto e = readNumber(root, "text_speed", MinTextSpeed, MaxTextSpeed, s.TextSpeed)) return *e;
  if (auto e = readBool(root, "lines_wait_for_click", s.LinesWaitForClick)) return *e;
  if (auto e = readBool(root, "speech", s.Speech)) return *e;
  if (auto e = readBool(root, "fullscreen", s.Fullscreen)) return *e;
  if (auto e = readLanguage(root, s.Language)) return *e;
  if (auto e = readBool(root, "hotspot_highlight", s.HotspotHighlight)) return *e;
  return s;
}

std::string FormatSettings(const Settings& s) {
  json root = json::object();
  root["music_volume"] = s.MusicVolume;
  root["effects_volume"] = s.EffectsVolume;
  root["text_speed"] = s.TextSpeed;
  root["lines_wait_for_click"] = s.LinesWaitForClick;
  root["speech"] = s.Speech;
  root["fullscreen"] = s.Fullscreen;
  // Left out when empty; ParseSettings then keeps its empty default, so the value survives a round
  // trip.
  if (!s.Language.empty()) root["language"] = s.Language;
  root["hotspot_highlight"] = s.HotspotHighlight;
  return root.dump(2) + "\n";
}

Settings LoadSettings(const std::string& path) {
  auto bytes = ReadGameFile(path, kMaxSettingsBytes);
  if (!bytes) {
    // A missing file is normal, for instance before anything was stored, so only other read errors
    // are reported.
    if (!Is(bytes.error(), ErrNotExist)) {
      ignored(path, bytes.error());
    }
    return Settings{};
  }
  auto s = ParseSettings(std::string(bytes->begin(), bytes->end()));
  if (!s) {
    ignored(path, s.error());
    return Settings{};
  }
  return *s;
}

std::optional<Error> StoreSettings(const std::string& path, const Settings& s) {
  const std::string text = FormatSettings(s);
  // A view into text, not a copy, so text has to live until the write returns.
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  return WriteFileAtomic(path, std::span<const uint8_t>(p, text.size()), 0644);
}

}  // namespace tolvane
