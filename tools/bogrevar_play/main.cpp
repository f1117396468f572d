// bogrevar-play SCRIPT [--until TICK] [--frames T1,T2,...] [--out DIR]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "tools/bogrevar_play/play.h"

namespace {

// Returns the exit status, so an argument error can be reported and left with a single return.
// Status 2 also covers a script that can't be read or parsed; 1 is kept for a run that fails.
int usage(const char* msg) {
  std::fprintf(stderr,
               "bogrevar-play: %s\nusage: bogrevar-play SCRIPT [--until TICK] "
               "[--frames T1,T2,...] [--out DIR]\n",
               msg);
  return 2;
}

// Accepts plain digits with a value of at least 1. The nine-character limit keeps the sum inside
// int, since 999999999 still fits. On failure out may already hold a partial value.
bool parseTick(const std::string& s, int& out) {
  if (s.empty() || s.size() > 9) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath;
  bogrevar::PlayOptions opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--until") {
      const char* v = next();
      if (!v || !parseTick(v, opt.until)) return usage("--until needs a tick number");
    } else if (a == "--frames") {
      const char* v = next();
      if (!v) return usage("--frames needs a list of ticks");
      std::string list = v;
      size_t start = 0;
      // The bound includes the end of the list, so a trailing comma is an error: "10," gives "10",
      // then an empty part, which parseTick rejects. An empty list fails the same way.
      while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string part =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int t = 0;
        if (!parseTick(part, t)) return usage(("bad frame tick \"" + part + "\"").c_str());
        // The set drops repeated ticks and makes their order irrelevant.
        opt.frames.insert(t);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a == "--out") {
      const char* v = next();
      if (!v) return usage("--out needs a directory");
      opt.outDir = v;
    } else if (!a.empty() && a[0] == '-') {
      return usage(("unknown option " + a).c_str());
    } else if (scriptPath.empty()) {
      scriptPath = a;
    } else {
      return usage("only one script");
    }
  }
  if (scriptPath.empty()) return usage("no script");
  auto bytes = tolvane::ReadFile(scriptPath);
  if (!bytes) {
    std::fprintf(stderr, "bogrevar-play: %s\n", bytes.error().Text().c_str());
    return 2;
  }
  auto script = bogrevar::ParsePlayScript(std::string(bytes->begin(), bytes->end()));
  if (!script) {
    std::fprintf(stderr, "bogrevar-play: %s: %s\n", scriptPath.c_str(),
                 script.error().Text().c_str());
    return 2;
  }
  // A headless run has no use for a sound device; do not let the mixer probe for one.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Sets the global asset tree, languages and font before Play builds the game.
  bogrevar::InitDemoProcess();
  auto res = bogrevar::Play(*script, opt);
  if (!res) {
    std::fprintf(stderr, "bogrevar-play: %s\n", res.error().Text().c_str());
    return 1;
  }
  std::printf("played %d ticks\n", res->ticks);
  return 0;
}
